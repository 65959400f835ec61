#!/usr/bin/env bash
# sway, headless, with two outputs of different sizes side by side, the second at scale 2
# (1600 x 1200 physical pixels, 800 x 600 logical). A canvas for each output, set through sway's
# IPC socket, shows on that output pixel for pixel in a grim screenshot of the output, at its
# physical size: hand-made ones set through the backend, then those a change of the program
# composes on the Wayland platform, a red picture of 100 x 50 centred on green on each, at each
# output's physical pixels.
# sway refuses to run as root: as root, the test runs sway and the program as an ordinary user
# of its own (created once, without a login shell).
# Usage: sway_monitors_live.sh <path to vernoa> <path to wallpaper_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need sway swaybg grim convert compare identify pgrep
sway_home
# The canvases in a folder whose name sway and wordexp would read otherwise if it were not
# escaped.
canvases="$home/it's \"a\" \$(x) 壁紙;b,c"
mkdir -p "$canvases"
cat >"$home/.config/sway/config" <<CONFIG
output HEADLESS-1 resolution 1280x720 position 0 0
output HEADLESS-2 resolution 1600x1200 position 1280 0 scale 2
# The program's window waits in the scratchpad, so the screen is the wallpaper alone.
for_window [title="^ヴェルノア\$"] move scratchpad
CONFIG
cp "$probe" "$home/wallpaper_probe"
folder=$home/program
mkdir -p "$folder"
cp "$exe" "$folder/vernoa"
red_on_green
convert -size 1280x720 gradient:red-blue -type TrueColor BMP3:"$canvases/WallPaper.bmp"
convert -size 1600x1200 gradient:lime-maroon -fill white -draw 'rectangle 0,0 1,1' \
    -type TrueColor BMP3:"$canvases/WallPaper@HEADLESS-2.bmp"
[ ${#as_tester[@]} -gt 0 ] && chown -R "$tester" "$home"

start_sway 2 || { echo "FAIL: sway did not start"; cat "$work/sway.log"; exit 1; }
outputs() { in_session swaymsg -t get_outputs -r 2>/dev/null; }
two_outputs() {
    outputs | grep -q '"HEADLESS-2"' && outputs | grep -q '"scale": 2'
}
check "sway has two outputs, the second at scale 2" wait_for 10 two_outputs

check "sway takes a canvas for each output" in_session "$home/wallpaper_probe" sway \
    --monitor "HEADLESS-1:0,0,1280x720:$canvases/WallPaper.bmp" \
    --monitor "HEADLESS-2:1280,0,1600x1200:$canvases/WallPaper@HEADLESS-2.bmp"

# shows <output> <canvas>: a screenshot of the output alone, at its physical size, is the
# canvas pixel for pixel.
shows() {
    rm -f "$home/screen-$1.png"
    in_session grim -o "$1" "$home/screen-$1.png" 2>/dev/null &&
        same_pixels "$home/screen-$1.png" "$2"
}
check_output() { # check_output <description> <output> <canvas>
    if wait_for 10 shows "$2" "$3"; then
        echo "ok: $1"
    else
        echo "FAIL: $1 ($(cat "$work/differ" 2>/dev/null) pixels differ;" \
            "screenshot $(identify -format '%wx%h' "$home/screen-$2.png" 2>/dev/null))"
        failures=$((failures + 1))
    fi
    if [ -n "${LIVE_KEEP_SCREENS:-}" ] && [ -e "$home/screen-$2.png" ]; then
        cp "$home/screen-$2.png" "$LIVE_KEEP_SCREENS/sway_monitors_live-$2-$(date +%s%N).png"
    fi
}
check_output "the first output shows its canvas pixel for pixel" HEADLESS-1 \
    "$canvases/WallPaper.bmp"
check_output "the output at scale 2 shows its own canvas at its physical pixels" HEADLESS-2 \
    "$canvases/WallPaper@HEADLESS-2.bmp"

in_session "$folder/vernoa" >>"$work/log" 2>&1 &
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
composed() {
    [ "$(size_of "$folder/WallPaper.bmp")" = 1280x720 ] &&
        [ "$(size_of "$folder/WallPaper@HEADLESS-2.bmp")" = 1600x1200 ]
}
check "the program composes a canvas for each output at its physical size" wait_for 15 composed
check_output "the first output shows WallPaper.bmp pixel for pixel" HEADLESS-1 \
    "$folder/WallPaper.bmp"
check_output "the output at scale 2 shows WallPaper@HEADLESS-2.bmp pixel for pixel" HEADLESS-2 \
    "$folder/WallPaper@HEADLESS-2.bmp"
check "the picture is 100 x 50, centred, on the first output's canvas" \
    test "$(red_box "$folder/WallPaper.bmp")" = 100x50+590+335
check "the picture is 100 x 50, centred, on the other output's canvas" \
    test "$(red_box "$folder/WallPaper@HEADLESS-2.bmp")" = 100x50+750+575
check "no failure is reported" no_failure
ended() {
    local pid
    pid=$(pgrep -f "^$folder/vernoa\$") || return 0
    kill -TERM "$pid"
    wait_for 10 bash -c "! kill -0 $pid 2>/dev/null"
}
check "the program ends" ended

show_log "sway output" "$work/sway.log"
finish
