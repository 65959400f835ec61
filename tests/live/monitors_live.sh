#!/usr/bin/env bash
# Two monitors of different sizes on a real X server: Xorg with its dummy video driver, whose
# virtual outputs RandR switches on like real ones. The primary monitor, 1280 x 720, is on the
# right; an 800 x 600 one on the left. A canvas for each monitor, set on the root window, shows
# on that monitor pixel for pixel, black below the smaller one. A change at start-up composes a
# canvas for each monitor at its size; the root window then shows each on its own monitor pixel
# for pixel, the centred picture at its own size on both, and keeps them after the program ends.
# Usage: monitors_live.sh <path to vernoa> <path to wallpaper_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need xrandr xprop xdotool xwd convert compare identify runuser
start_xorg_dummy
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

check "the server has two monitors" two_dummy_monitors

# A canvas for each monitor, as a change with several monitors writes them.
mkdir "$work/canvases"
convert -size 1280x720 gradient:red-blue -type TrueColor BMP3:"$work/canvases/WallPaper.bmp"
convert -size 800x600 gradient:lime-maroon -type TrueColor BMP3:"$work/canvases/WallPaper@DUMMY1.bmp"
check "the root window takes a canvas for each monitor" "$probe" x11 \
    --monitor "DUMMY0:800,0,1280x720:$work/canvases/WallPaper.bmp" \
    --monitor "DUMMY1:0,0,800x600:$work/canvases/WallPaper@DUMMY1.bmp"
xwd -root -silent | convert xwd:- "$work/root-canvases.png"
crop_shows() { # crop_shows <WxH+X+Y> <canvas>
    convert "$work/root-canvases.png" -crop "$1" +repage "$work/crop.png" &&
        compare -metric AE "$work/crop.png" "$2" null: >"$work/differ" 2>&1
}
check "the primary monitor shows its canvas pixel for pixel" \
    crop_shows 1280x720+800+0 "$work/canvases/WallPaper.bmp"
check "the other monitor shows its own canvas pixel for pixel" \
    crop_shows 800x600+0+0 "$work/canvases/WallPaper@DUMMY1.bmp"
black_below() {
    [ "$(convert "$work/root-canvases.png" -crop 800x120+0+600 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" = 0 ]
}
check "below the smaller monitor the root window is black" black_below

# The program: a red picture of 100 x 50, centred on green. Each monitor gets a canvas of its
# own size, with the picture centred at its own size on it.
own_folder "$exe"
red_on_green

root_pixmap() { xprop -root _XROOTPMAP_ID 2>/dev/null | grep -o '#.*'; }
before=$(root_pixmap)
check "the program starts" start
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
composed() {
    [ "$(size_of "$folder/WallPaper.bmp")" = 1280x720 ] &&
        [ "$(size_of "$folder/WallPaper@DUMMY1.bmp")" = 800x600 ]
}
check "WallPaper.bmp has the primary monitor's size, WallPaper@DUMMY1.bmp the other's" \
    wait_for 10 composed
# The root window's background is set (its pixels are looked at once the program has ended and
# its window no longer covers any of them: the wallpaper stays).
drawn() { [ -n "$(root_pixmap)" ] && [ "$(root_pixmap)" != "$before" ]; }
check "the root window has the program's background" wait_for 10 drawn
kill -TERM "$vernoa"
wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
xwd -root -silent | convert xwd:- "$work/root.png"
# part <WxH+X+Y> <file>: that part of the root window.
part() { convert "$work/root.png" -crop "$1" +repage "$2"; }
part 1280x720+800+0 "$work/primary.png"
part 800x600+0+0 "$work/other.png"
check "the primary monitor shows WallPaper.bmp pixel for pixel" \
    same_pixels "$work/primary.png" "$folder/WallPaper.bmp"
check "the other monitor shows WallPaper@DUMMY1.bmp pixel for pixel" \
    same_pixels "$work/other.png" "$folder/WallPaper@DUMMY1.bmp"
# red_box <picture>: where the red is, as WxH+X+Y.
check "the picture is 100 x 50, centred, on the primary monitor" \
    test "$(red_box "$work/primary.png")" = 100x50+590+335
check "the picture is 100 x 50, centred, on the other monitor" \
    test "$(red_box "$work/other.png")" = 100x50+350+275
green() { [ "$(convert "$1" -format "%[pixel:p{$2,$3}]" info:)" = "srgb(0,255,0)" ]; }
check "on green on the primary monitor" green "$work/primary.png" 5 5
check "on green on the other monitor" green "$work/other.png" 795 595
check "below the smaller monitor the root window is black" \
    test "$(root_pixel 400 650)" = "srgb(0,0,0)"
finish
