#!/usr/bin/env bash
# GNOME Shell 43, the real shell on Wayland (headless, one 1024x768 monitor), with the
# AppIndicator extension as its tray and the program on Qt's Wayland platform: a later start
# stays hidden with its icon registered with the extension's StatusNotifierWatcher, the shell's
# own screenshot shows WallPaper.bmp, `vernoa --change` shows the next picture under the same
# name, and `vernoa --show` puts the window on the shell's screen.
# The shell refuses to start on a machine without logind when /run/systemd says there is one,
# and runs only as an ordinary user: as root, the test gives it a mount and process namespace of
# its own (empty /run/systemd and /run/dbus, a system bus of its own) and runs the shell and the
# program there as an ordinary user of its own. Whatever runs in that namespace ends with it.
# The hotkey is one of GNOME's own custom shortcuts: with the box on, the program's shortcut is
# in the desktop's list next to the user's own, a Ctrl+F12 pressed on the shell (through
# Mutter's remote-desktop interface, as Wayland has no XTEST) reaches GNOME's settings daemon,
# which runs the shortcut's command and so changes the wallpaper while the window stays hidden;
# after the program quits its shortcut is gone and the user's is still there.
# Usage: gnome_live.sh <path to vernoa> <path to remote_keys_probe>
set -uo pipefail
exe=$1
keys=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The AppIndicator extension's settings schema: how its folder, and so its uuid, is found.
indicator_schema=org.gnome.shell.extensions.appindicator

if [ "${VERNOA_GNOME_INSIDE:-}" != 1 ]; then
    . "$here/live_lib.sh"
    . "$here/desktop_lib.sh"
    gnome_namespace "$0" "$exe" "$keys"
fi

# Inside: the ordinary user, the first process of a namespace of its own.
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
require gnome-shell gnome-shell
require gdbus libglib2.0-bin
require gsettings libglib2.0-bin
require dbus-send dbus-bin
require dconf dconf-cli
require /usr/libexec/gsd-media-keys gnome-settings-daemon
require convert imagemagick
require compare imagemagick
require identify imagemagick
indicator=$(grep -l "\"$indicator_schema\"" /usr/share/gnome-shell/extensions/*/metadata.json 2>/dev/null |
    head -n1 | xargs -r sed -n 's/.*"uuid": *"\([^"]*\)".*/\1/p')
[ -n "$indicator" ] ||
    { echo "FAIL: the AppIndicator extension is missing (Debian package gnome-shell-extension-appindicator)"; exit 1; }

gnome_session

# The session as it was left by earlier logins: the tray extension on, no banners or animations
# in front of the screenshots.
gsettings set org.gnome.shell enabled-extensions "['$indicator']"
gsettings set org.gnome.desktop.notifications show-banners false
gsettings set org.gnome.desktop.interface enable-animations false
# A custom shortcut of the user's own, which the program's must leave alone.
keys_schema=org.gnome.settings-daemon.plugins.media-keys
entry_schema=$keys_schema.custom-keybinding
entries=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings
own=$entries/custom0/
gsettings set "$keys_schema" custom-keybindings "['$own']"
gsettings set "$entry_schema:$own" name 'Terminal'
gsettings set "$entry_schema:$own" command 'x-terminal-emulator'
gsettings set "$entry_schema:$own" binding '<Super>Return'

start_gnome_shell --virtual-monitor 1024x768
check "the extension's StatusNotifierWatcher is on the bus" wait_for 10 on_bus org.kde.StatusNotifierWatcher
export WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland
# GNOME's settings daemon for media keys and custom shortcuts, as a GNOME session runs it: it
# asks the shell to grab each shortcut's keys and runs its command when they are pressed.
/usr/libexec/gsd-media-keys >"$work/gsd.log" 2>&1 &
pids+=($!)

program_folder "$exe"
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n[HotKey]\nKey=F12\nCtrl=1\nEnabled=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

# The titles of the windows on the shell's screen.
titles() { shell_eval 'global.get_window_actors().map(a => a.meta_window.get_title())'; }
window_shown() { titles | grep -q '"ヴェルノア"'; }
# The shell answers, and the program's window is not among those it shows.
window_hidden() {
    titles >"$work/titles" && grep -q '^(true, ' "$work/titles" && ! grep -q '"ヴェルノア"' "$work/titles"
}
# changed_from <fingerprint>: WallPaper.bmp holds another picture now.
changed_from() { [ "$(wallpaper_sum)" != "$1" ]; }
# What the shell shows now, below its top bar, is WallPaper.bmp pixel for pixel.
below_top_bar=1024x736+0+32
shot_shows_wallpaper() { shell_shot && region_shows_wallpaper "$work/shot.png" "$below_top_bar"; }
check_shot() { check_pixels "$1" 10 "$work/shot.png" shot_shows_wallpaper; }

check "the program starts with a change" start
check "its icon is registered with the shell's StatusNotifierWatcher" wait_for 20 item_registered
check "the window stays hidden" window_hidden
check_shot "the shell shows WallPaper.bmp"
check "no failure is reported" no_failure

first=$(wallpaper_sum)
check "vernoa --change is done" "$folder/vernoa" --change
check "it composes the next picture" wait_for 10 changed_from "$first"
check_shot "the shell shows the new content under the same name"

# The program's custom shortcut, as dconf holds it (gsettings prints values in GVariant's
# notation: a text with a ' in it is put in double quotes).
list() { gsettings get "$keys_schema" custom-keybindings | grep -o "'[^']*'" | tr -d "'"; }
ours() { # sets $ours: the path of the one entry besides the user's own
    local paths
    paths=$(list)
    [ "$(wc -l <<<"$paths")" -eq 2 ] && grep -qx "$own" <<<"$paths" || return 1
    ours=$(grep -vx "$own" <<<"$paths")
}
value() { gsettings get "$entry_schema:$1" "$2"; }
check "the desktop's list holds the program's shortcut next to the user's own" wait_for 10 ours
check "the shortcut is named for the program" test "$(value "$ours" name)" = "'ヴェルノア: 壁紙を変更'"
check "the shortcut runs vernoa --change" test "$(value "$ours" command)" = "\"'$folder/vernoa' --change\""
check "the shortcut is Ctrl+F12" test "$(value "$ours" binding)" = "'<Control>F12'"

# The shell grabs the key for the settings daemon: the key code of F12 (the evdev code 88 plus
# xkb's 8) with Control (mask 4) then maps to an action of its own; none (0) once let go.
action() { shell_eval 'global.display.get_keybinding_action(96, 4)'; }
grabbed() { action | grep -qx "(true, '[1-9][0-9]*')"; }
released() { [ "$(action)" = "(true, '0')" ]; }
check "the shell grabs Ctrl+F12 for the settings daemon" wait_for 10 grabbed
second=$(wallpaper_sum)
check "Ctrl+F12 is pressed on the shell" "$keys" 0xffe3 0xffc9
check "the hotkey composes the next picture" wait_for 10 changed_from "$second"
check "the window stays hidden meanwhile" window_hidden
check_shot "the shell shows it"

check "vernoa --show is done" "$folder/vernoa" --show
check "the window shows on the shell's screen" wait_for 10 window_shown

check "vernoa --quit is done" "$folder/vernoa" --quit
check "the program ends" wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
check "no change was reported as failed" no_failure
check "the program's shortcut is gone from the list" test "$(list)" = "$own"
entry_gone() { [ -n "${ours:-}" ] && [ -z "$(dconf list "$ours" 2>/dev/null)" ]; }
check "and its settings from dconf" entry_gone
check "the shell lets Ctrl+F12 go" wait_for 10 released
check "the user's own shortcut is kept" test "$(value "$own" name) $(value "$own" command) $(value "$own" binding)" = \
    "'Terminal' 'x-terminal-emulator' '<Super>Return'"

show_log "GNOME Shell output" "$work/shell.log"
show_log "gsd-media-keys output" "$work/gsd.log"
finish
