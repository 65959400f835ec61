#!/usr/bin/env bash
# KDE Plasma 5, the real plasmashell on Xvfb with a session bus of its own: a change at
# start-up shows WallPaper.bmp on the desktop, the next change shows the new content under the
# same name, and the program's icon is in Plasma's own system tray (a StatusNotifierItem host)
# showing whether the timer is on.
# Usage: plasma_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need Xvfb plasmashell dbus-daemon dbus-send gdbus dbus-update-activation-environment xwd convert compare identify md5sum
start_xvfb
kde_session
# Services the bus starts for Plasma need the display too.
dbus-update-activation-environment --all >/dev/null 2>&1

plasmashell --no-respawn >"$work/plasma.log" 2>&1 &
check "plasmashell draws the desktop" wait_for 60 on_bus org.kde.plasmashell
# A Plasma session's start loads kded's modules; here kded runs on demand, so the tray's
# StatusNotifierWatcher module is loaded the same way the session would.
check "kded runs the StatusNotifierWatcher" wait_for 20 bash -c \
    'gdbus call --session --dest org.kde.kded5 --object-path /kded \
        --method org.kde.kded5.loadModule statusnotifierwatcher 2>/dev/null | grep -q true'

program_folder "$exe"
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n' \
    "$folder/pics" >"$folder/Vernoa.ini"
# Plasma's panel covers the bottom of the screen; above it is the wallpaper alone.
above_panel=1024x700+0+0

check "the program starts with a change" start
check_screen "the desktop shows WallPaper.bmp" "$above_panel"
check "no failure is reported" no_failure
first=$(wallpaper_sum)
check "the program ends" stop_program

check "the program starts again with a change" start
check "it composes the next picture" wait_for 10 bash -c "[ \"\$(identify -format '%#' '$folder/WallPaper.bmp' 2>/dev/null)\" != '$first' ]"
check_screen "the desktop shows the new content under the same name" "$above_panel"

# The tray: Plasma's StatusNotifierWatcher knows the program's item; its menu is driven the
# way the panel drives it, through the item's com.canonical.dbusmenu object.
icon() { property "${item%%/*}" "/${item#*/}" org.kde.StatusNotifierItem IconPixmap | md5sum; }
menu_id() { # menu_id <label>: the id of the menu item with that label
    gdbus call --session --dest "${item%%/*}" --object-path "$menu" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]' 2>/dev/null |
        grep -o "([0-9]*, {[^}]*'label': <'$1'>" | grep -o '^([0-9]*' | tr -d '('
}
click() { # click <label>
    local id
    id=$(menu_id "$1")
    [ -n "$id" ] && gdbus call --session --dest "${item%%/*}" --object-path "$menu" \
        --method com.canonical.dbusmenu.Event -- "$id" clicked '<int32 0>' 0 >/dev/null
}
check "the icon is in Plasma's system tray" wait_for 20 item_registered
menu=$(property "${item%%/*}" "/${item#*/}" org.kde.StatusNotifierItem Menu | grep -o "'/[^']*'" | tr -d "'")
check "the icon has a menu" test -n "$menu"
icon_off=$(icon)
check "the menu turns the timer on" click タイマー有効
check "the icon shows the timer on" wait_for 5 bash -c "[ \"\$(gdbus call --session --dest '${item%%/*}' --object-path '/${item#*/}' --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem IconPixmap | md5sum)\" != '$icon_off' ]"
check "the menu turns the timer off again" click タイマー有効
check "the icon shows the timer off" wait_for 5 bash -c "[ \"\$(gdbus call --session --dest '${item%%/*}' --object-path '/${item#*/}' --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem IconPixmap | md5sum)\" = '$icon_off' ]"
second=$(wallpaper_sum)
check "the menu changes the wallpaper now" click 壁紙を変更
check "it composes the next picture again" wait_for 10 bash -c "[ \"\$(identify -format '%#' '$folder/WallPaper.bmp' 2>/dev/null)\" != '$second' ]"
check_screen "the desktop shows it" "$above_panel"
check "no change was reported as failed" no_failure
check "the program ends again" stop_program

show_log "plasmashell output" "$work/plasma.log"
finish
