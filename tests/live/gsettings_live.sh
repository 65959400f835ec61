#!/usr/bin/env bash
# GNOME, Cinnamon and MATE keep the wallpaper in GSettings, stored by the real dconf service on
# a session bus of its own (their shells do not run here, so no screenshot: the stored key is
# what they draw from). For each desktop the program changes the wallpaper at start-up, and by
# its hotkey after the background was changed elsewhere; each change is stored and none is
# reported as failed. The session bus, and so the dconf service it starts, runs without
# XDG_RUNTIME_DIR (as a bus started by an X session script before the login's environment is
# in place), so the program's runtime folder is not the service's.
# Usage: gsettings_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need Xvfb dbus-daemon dbus-send gsettings xdotool convert
schemas=$(gsettings list-schemas)
for schema in org.gnome.desktop.background org.cinnamon.desktop.background org.mate.background; do
    grep -qx "$schema" <<<"$schemas" || { echo "SKIP: the schema $schema is not installed"; exit 77; }
done
[ -e /usr/lib/x86_64-linux-gnu/gio/modules/libdconfsettings.so ] ||
    ls /usr/lib/*/gio/modules/libdconfsettings.so >/dev/null 2>&1 ||
    { echo "SKIP: the dconf GSettings backend is missing"; exit 77; }
start_xvfb
private_home
unset GSETTINGS_BACKEND
runtime=$XDG_RUNTIME_DIR
unset XDG_RUNTIME_DIR
start_bus
export XDG_RUNTIME_DIR=$runtime

program_folder "$exe"
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n[HotKey]\nKey=F12\nCtrl=1\nEnabled=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"
uri=file://$folder/WallPaper.bmp # a temporary folder's path needs no escapes

# stored <schema> <key> <value>: gsettings, as another program of the session, reads the value.
stored() { [ "$(gsettings get "$1" "$2")" = "'$3'" ]; }

for row in "GNOME org.gnome.desktop.background picture-uri $uri" \
           "X-Cinnamon org.cinnamon.desktop.background picture-uri $uri" \
           "MATE org.mate.background picture-filename $folder/WallPaper.bmp"; do
    read -r desktop schema key value <<<"$row"
    export XDG_CURRENT_DESKTOP=$desktop
    : >"$work/log"
    check "$desktop: the program starts with a change" start
    check "$desktop: $key is stored" wait_for 10 stored "$schema" "$key" "$value"
    check "$desktop: no failure is reported" no_failure
    gsettings set "$schema" "$key" "${value%WallPaper.bmp}elsewhere.bmp"
    xdotool key ctrl+F12
    check "$desktop: the hotkey's change is stored" wait_for 10 stored "$schema" "$key" "$value"
    check "$desktop: it is not reported as failed" no_failure
    check "$desktop: the program ends" stop_program
done

finish
