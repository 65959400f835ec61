#!/usr/bin/env bash
# Xfce's desktop with two monitors: the real xfdesktop on Xorg's dummy driver (the primary
# monitor DUMMY0, 1280 x 720, on the right; DUMMY1, 800 x 600, on the left) with xfconfd on a
# session bus of its own. Each monitor's backdrop properties get that monitor's canvas, under the
# names xfdesktop reads, and the screen shows each canvas on its own monitor pixel for pixel:
# hand-made ones set through the backend, then those a change of the program composes, a red
# picture of 100 x 50 centred on green on each.
# Usage: xfce_monitors_live.sh <path to vernoa> <path to wallpaper_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need xfdesktop xfconf-query xdotool identify dbus-daemon dbus-send xrandr xwd convert compare runuser
start_xorg_dummy
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
check "the server has two monitors" two_dummy_monitors
xfce_desktop

canvases=$work/canvases
mkdir "$canvases"
convert -size 1280x720 gradient:red-blue -type TrueColor BMP3:"$canvases/WallPaper.bmp"
convert -size 800x600 gradient:lime-maroon -type TrueColor BMP3:"$canvases/WallPaper@DUMMY1.bmp"
check "xfconf takes a canvas for each monitor" "$probe" xfce \
    --monitor "DUMMY0:800,0,1280x720:$canvases/WallPaper.bmp" \
    --monitor "DUMMY1:0,0,800x600:$canvases/WallPaper@DUMMY1.bmp"
last_image() { xfconf-query -c xfce4-desktop -p "/backdrop/screen0/monitor$1/workspace0/last-image"; }
check "DUMMY0's backdrop is its canvas" test "$(last_image DUMMY0)" = "$canvases/WallPaper.bmp"
check "DUMMY1's backdrop is its canvas" test "$(last_image DUMMY1)" = "$canvases/WallPaper@DUMMY1.bmp"

check_shows "the primary monitor shows its canvas pixel for pixel" 1280x720+800+0 \
    "$canvases/WallPaper.bmp"
check_shows "the other monitor shows its own canvas pixel for pixel" 800x600+0+0 \
    "$canvases/WallPaper@DUMMY1.bmp"

# The program, with its canvases in its own folder.
own_folder "$exe"
red_on_green
check "the program starts with a change" start
composed() { [ "$(last_image DUMMY1)" = "$folder/WallPaper@DUMMY1.bmp" ]; }
check "DUMMY1's backdrop is the program's canvas for it" wait_for 10 composed
check "DUMMY0's backdrop is WallPaper.bmp" test "$(last_image DUMMY0)" = "$folder/WallPaper.bmp"
check "no failure is reported" no_failure
out_of_view
check_shows "the primary monitor shows WallPaper.bmp pixel for pixel" 1280x720+800+0 \
    "$folder/WallPaper.bmp"
check_shows "the other monitor shows WallPaper@DUMMY1.bmp pixel for pixel" 800x600+0+0 \
    "$folder/WallPaper@DUMMY1.bmp"
check "the picture is 100 x 50, centred, on the primary monitor's canvas" \
    test "$(red_box "$folder/WallPaper.bmp")" = 100x50+590+335
check "the picture is 100 x 50, centred, on the other monitor's canvas" \
    test "$(red_box "$folder/WallPaper@DUMMY1.bmp")" = 100x50+350+275
check "the program ends" stop_program

show_log "xfdesktop output" "$work/xfdesktop.log"
finish
