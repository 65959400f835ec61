#!/usr/bin/env bash
# Two monitors of different sizes on a real X server: Xorg with its dummy video driver, whose
# virtual outputs RandR switches on like real ones. The primary monitor, 1280 x 720, is on the
# right; an 800 x 600 one on the left. A canvas for each monitor, set on the root window, shows
# on that monitor pixel for pixel, black below the smaller one. A change at start-up composes
# the picture at the primary monitor's size; the root window then shows it there pixel for
# pixel, and on the other monitor fitted (aspect kept, centred, black above and below), and
# keeps it after the program ends.
# Usage: monitors_live.sh <path to vernoa> <path to wallpaper_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need xrandr xdotool xwd convert compare identify runuser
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

own_folder "$exe"
mkdir "$folder/pics"
convert -size 640x360 gradient:yellow-navy "$folder/pics/a.bmp"
convert -size 640x360 gradient:lime-maroon "$folder/pics/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=3\nSaveAspect=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

check "the program starts" start
composed() { [ "$(identify -format '%wx%h' "$folder/WallPaper.bmp" 2>/dev/null)" = 1280x720 ]; }
check "WallPaper.bmp has the primary monitor's size" wait_for 10 composed
# The root window before the program's own window can cover any of it: the wallpaper stays when
# the program ends.
drawn() { [ "$(root_pixel 1440 360)" != "srgb(0,0,0)" ]; }
check "the root window shows a wallpaper" wait_for 10 drawn
kill -TERM "$vernoa"
wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
xwd -root -silent | convert xwd:- "$work/root.png"

convert "$work/root.png" -crop 1280x720+800+0 +repage "$work/primary.png"
same=$(compare -metric AE "$work/primary.png" "$folder/WallPaper.bmp" null: 2>&1)
check "the primary monitor shows WallPaper.bmp pixel for pixel (differing: $same)" test "$same" = 0

convert "$work/root.png" -crop 800x450+0+75 +repage "$work/other.png"
convert "$folder/WallPaper.bmp" -resize '800x450!' "$work/fitted.png"
error=$(compare -metric RMSE "$work/other.png" "$work/fitted.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
check "the other monitor shows it fitted (RMSE $error)" awk -v e="$error" 'BEGIN { exit !(e < 0.01) }'
for point in "400 30" "400 569" "5 74" "795 525"; do
    check "nothing of it above or below, at $point" test "$(root_pixel $point)" = "srgb(0,0,0)"
done
finish
