#!/usr/bin/env bash
# LXQt's desktop, the real pcmanfm-qt --desktop on Xvfb with a session bus of its own: the
# program changes the wallpaper at start-up and by its hotkey, always under the name
# WallPaper.bmp, and the screen shows each new picture pixel for pixel. pcmanfm-qt forgets
# the wallpaper's mode when it restarts; the program's next start shows the picture again.
# Usage: lxqt_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need Xvfb pcmanfm-qt dbus-daemon dbus-send xdotool xwd convert compare identify
start_xvfb
private_home
start_bus
export XDG_CURRENT_DESKTOP=LXQt

start_pcmanfm() {
    pcmanfm-qt --desktop >>"$work/pcmanfm.log" 2>&1 &
    pcmanfm=$!
    pids+=($pcmanfm)
    wait_for 15 on_bus org.pcmanfm.PCManFM && sleep 1
}
shown_path() { grep -a '^Wallpaper=' "$XDG_CONFIG_HOME/pcmanfm-qt/default/settings.conf" | cut -d= -f2-; }

check "pcmanfm-qt draws the desktop" start_pcmanfm

program_folder "$exe"
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n[HotKey]\nKey=F12\nCtrl=1\nEnabled=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

check "the program starts with a change" start
check_screen "the desktop shows WallPaper.bmp"
check "no failure is reported" no_failure
first=$(wallpaper_sum)
first_path=$(shown_path)

xdotool key ctrl+F12
check "the hotkey composes the next picture" wait_for 10 bash -c "[ \"\$(identify -format '%#' '$folder/WallPaper.bmp' 2>/dev/null)\" != '$first' ]"
check_screen "the desktop shows the new content under the same name"
check "pcmanfm-qt was given a new path to it" test "$(shown_path)" != "$first_path"
check "the second change is not reported as failed" no_failure
check "the program ends" stop_program

# pcmanfm-qt restarted (a new login): the program's next start, without a change, shows the
# picture again.
kill "$pcmanfm"
wait "$pcmanfm" 2>/dev/null
before_path=$(shown_path)
check "pcmanfm-qt starts again" start_pcmanfm
sed -i 's/^ChangeOnRun=.*/ChangeOnRun=0/' "$folder/Vernoa.ini"
check "the program starts without a change" start
check_screen "the desktop shows WallPaper.bmp again"
check "it was applied again" test "$(shown_path)" != "$before_path"
check "the program ends again" stop_program

show_log "pcmanfm-qt output" "$work/pcmanfm.log"
finish
