#!/usr/bin/env bash
# Xfce's desktop, the real xfdesktop on Xvfb with xfconfd on a session bus of its own: the
# program changes the wallpaper at start-up and by its hotkey, always under the name
# WallPaper.bmp, and the screen shows each new picture pixel for pixel.
# Usage: xfce_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need Xvfb xfdesktop xfconf-query dbus-daemon dbus-send xdotool xwd convert compare identify
start_xvfb
xfce_desktop

program_folder "$exe"
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n[HotKey]\nKey=F12\nCtrl=1\nEnabled=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

check "the program starts with a change" start
check "no failure is reported" no_failure
check_screen "the desktop shows WallPaper.bmp"
first=$(wallpaper_sum)

xdotool key ctrl+F12
check "the hotkey composes the next picture" wait_for 10 bash -c "[ \"\$(identify -format '%#' '$folder/WallPaper.bmp' 2>/dev/null)\" != '$first' ]"
check "the second change is not reported as failed" no_failure
check_screen "the desktop shows the new content under the same name"
check "the program ends" stop_program

show_log "xfdesktop output" "$work/xfdesktop.log"
finish
