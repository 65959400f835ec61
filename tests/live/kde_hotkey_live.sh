#!/usr/bin/env bash
# KDE's global shortcuts: the real kglobalaccel5 on Xvfb with a session bus of its own, as a
# Plasma session runs it. A combination another program already holds is told in a message box;
# a free one becomes an action of kglobalaccel listed under the program's name, and pressing it
# (XTEST) changes the wallpaper while the window is hidden; after `vernoa --quit` the action is
# gone and another program can take the key.
# Usage: kde_hotkey_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need Xvfb kglobalaccel5 dbus-daemon dbus-send gdbus xdotool xprop trayer convert identify timeout
start_xvfb
start_tray
kde_session

kglobalaccel5 >"$work/kglobalaccel.log" 2>&1 &
pids+=($!)
check "kglobalaccel runs" wait_for 20 on_bus org.kde.kglobalaccel

# kglobalaccel's own interface, as System Settings and KDE programs use it.
kga() { # kga <method> <argument...>
    gdbus call --session --dest org.kde.kglobalaccel --object-path /kglobalaccel \
        --method "org.kde.KGlobalAccel.$1" "${@:2}" 2>>"$work/gdbus.log"
}
ctrl_alt_w=201326679 # Qt::CTRL | Qt::ALT | Qt::Key_W
vernoa_action="['io.github.vernoa.Vernoa', 'change-wallpaper', 'ヴェルノア', '壁紙を変更']"
other_action="['org.example.other', 'grab', 'Other', 'Grab']"
# take_as_other: another program sets Ctrl+Alt+W for an action of its own; true when given.
take_as_other() {
    kga doRegister "$other_action" >/dev/null &&
        kga setShortcut "$other_action" "[$ctrl_alt_w]" 6 | grep -q "\[$ctrl_alt_w\]"
}
action_listed() { kga allActionsForComponent "$vernoa_action" | grep -q "'change-wallpaper'"; }
action_gone() { kga allActionsForComponent "$vernoa_action" | grep -q '^(@aas \[\],)$'; }
listed_by_name() {
    gdbus call --session --dest org.kde.kglobalaccel --object-path /component/io_github_vernoa_Vernoa \
        --method org.freedesktop.DBus.Properties.Get org.kde.kglobalaccel.Component friendlyName \
        2>/dev/null | grep -q "'ヴェルノア'"
}
# kglobalaccel writes its settings file a moment after a change.
in_settings() { grep -q '^\[io.github.vernoa.Vernoa\]' "$XDG_CONFIG_HOME/kglobalshortcutsrc" 2>/dev/null; }
not_in_settings() { test -f "$XDG_CONFIG_HOME/kglobalshortcutsrc" && ! in_settings; }
ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }
no_box() { ! box_open; }
# Neither the window nor a message box (both carry the program's name) is on screen.
window_hidden() { ! xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null 2>&1; }
ended() { ! kill -0 "$vernoa" 2>/dev/null; }

program_folder "$exe"
# No change at start-up: WallPaper.bmp changes only with a press of the hotkey.
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nAlign=3\nSaveAspect=0\n[HotKey]\nKey=W\nCtrl=1\nAlt=1\nShift=0\nEnabled=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

# --- Ctrl+Alt+W held by another program's action.
check "another program holds Ctrl+Alt+W" take_as_other
check "held: starts" start
check "held: a message box says so" wait_for 10 box_open
check "held: Vernoa keeps no action of its own" action_gone
check "held: SIGTERM ends it" stop_program
check "held: the choice to use the hotkey is kept" test "$(ini Enabled)" = 1
check "the other program gives its action up" bash -c \
    "gdbus call --session --dest org.kde.kglobalaccel --object-path /kglobalaccel \
        --method org.kde.KGlobalAccel.unregister org.example.other grab | grep -q true"

# --- Ctrl+Alt+W free.
check "free: starts" start
check "free: the action is registered" wait_for 10 action_listed
check "free: with Ctrl+Alt+W" bash -c "$(declare -f kga); work='$work'; kga shortcut \"$vernoa_action\" | grep -q '\[$ctrl_alt_w\]'"
check "free: listed under the program's name" listed_by_name
check "free: kept in the desktop's shortcut settings" wait_for 10 in_settings
check "free: no message box" no_box
check "free: the window is hidden" window_hidden
# changed_from <fingerprint>: WallPaper.bmp holds another picture now.
changed_from() { [ "$(wallpaper_sum)" != "$1" ]; }
before=$(wallpaper_sum)
xdotool key ctrl+alt+w
check "free: Ctrl+Alt+W changes the wallpaper" wait_for 10 changed_from "$before"
first=$(wallpaper_sum)
# More than a second later: a new press even to a kglobalaccel that tells no releases.
sleep 1.2
xdotool key ctrl+alt+w
check "free: a second press changes it again" wait_for 10 changed_from "$first"
check "free: the window stayed hidden" window_hidden
check "free: vernoa --quit ends it" bash -c "timeout 30 '$folder/vernoa' --quit >>'$work/log' 2>&1"
check "free: the program has ended" wait_for 10 ended
check "after the end: the action is gone" action_gone
check "after the end: the desktop's shortcut settings keep nothing of it" wait_for 10 not_in_settings
check "after the end: another program can take Ctrl+Alt+W" take_as_other
check "after the end: the hotkey stays chosen" test "$(ini Enabled)" = 1

show_log "kglobalaccel output" "$work/kglobalaccel.log"
finish
