#!/usr/bin/env bash
# sway, headless (pixman renderer, one 1024x768 output), with the program on the Wayland
# platform: a change at start-up shows WallPaper.bmp pixel for pixel in a grim screenshot, the
# wallpaper stays when the program ends, the next change shows the new content under the same
# name, and after sway restarts (a new login) the program's next start shows it again.
# sway refuses to run as root: as root, the test runs sway and the program as an ordinary user
# of its own (created once, without a login shell).
# Usage: sway_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need sway swaybg grim convert compare identify
sway_home
cat >"$home/.config/sway/config" <<CONFIG
output HEADLESS-1 resolution 1024x768 position 0 0
# The program's window waits in the scratchpad, so the screen is the wallpaper alone.
for_window [title="^ヴェルノア\$"] move scratchpad
CONFIG

folder=$home/program
mkdir -p "$folder/pics"
cp "$exe" "$folder/vernoa"
convert -size 64x48 gradient:'#ff0000-#0000ff' "$folder/pics/a.bmp"
convert -size 64x48 gradient:'#00ff00-#ffff00' -rotate 90 "$folder/pics/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n' \
    "$folder/pics" >"$folder/Vernoa.ini"
[ ${#as_tester[@]} -gt 0 ] && chown -R "$tester" "$home"

start_program() {
    in_session "$folder/vernoa" >>"$work/log" 2>&1 &
    vernoa=$!
}
# The program itself, wherever runuser started it: the one process run from this folder.
stop_program() {
    local pid
    pid=$(pgrep -f "^$folder/vernoa\$") || return 1
    kill -TERM "$pid"
    wait_for 10 bash -c "! kill -0 $pid 2>/dev/null"
}
# What sway shows now, as a picture; true when it is WallPaper.bmp pixel for pixel.
grim_shows_wallpaper() {
    rm -f "$home/screen.png"
    in_session grim "$home/screen.png" 2>/dev/null && shows_wallpaper "$home/screen.png"
}
check_grim() { check_pixels "$1" "${2:-10}" "$home/screen.png" grim_shows_wallpaper; }

check "sway starts headless" start_sway
start_program
check_grim "a change at start-up shows WallPaper.bmp" 15
check "no failure is reported" no_failure
first=$(wallpaper_sum)
check "the program ends" stop_program
check_grim "the wallpaper stays when the program ends" 1

start_program
check "the next start composes the next picture" wait_for 15 bash -c "[ \"\$(identify -format '%#' '$folder/WallPaper.bmp' 2>/dev/null)\" != '$first' ]"
check_grim "the screen shows the new content under the same name"
check "the program ends again" stop_program

check "sway stops" stop_sway
check "sway starts again" start_sway
not() { ! "$@"; }
check "sway forgot the wallpaper" not grim_shows_wallpaper
sed -i 's/^ChangeOnRun=.*/ChangeOnRun=0/' "$folder/Vernoa.ini"
start_program
check_grim "the program's next start shows WallPaper.bmp again" 15
check "no change was reported as failed" no_failure
check "the program ends a third time" stop_program

show_log "sway output" "$work/sway.log"
finish
