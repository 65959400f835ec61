#!/usr/bin/env bash
# Monitors on a real X server, Xorg with its dummy video driver: the display query names them as
# RandR does, a change writes a canvas for each at its own size (and none spanning the desk: the
# root window shows each monitor its own), and when a monitor is unplugged or plugged in while
# the program runs, the picture on the desktop is composed again for the monitors present,
# without counting as a change.
# Usage: monitor_changes_live.sh <path to vernoa> <path to display_query_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need xrandr identify compare convert runuser
start_xorg_dummy
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP

two_dummy_monitors
listed=$("$probe" --monitors 2>/dev/null)
check "the display query lists both monitors by name, the primary first ($(echo $listed))" \
    test "$listed" = "$(printf 'DUMMY0 1280x720+800+0 1 primary\nDUMMY1 800x600+0+0 1')"

own_folder "$exe"
mkdir "$folder/pics"
convert -size 640x360 gradient:yellow-navy "$folder/pics/a.bmp"
convert -size 640x360 gradient:lime-maroon "$folder/pics/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nChangeOnExit=0\nAlign=3\nSaveAspect=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"
# A monitor's canvas and a spanned one from an earlier run, and files of the user's own that
# look alike.
convert -size 10x10 xc:red "$folder/WallPaper@HDMI-9.bmp"
convert -size 10x10 xc:red "$folder/WallPaper-spanned.bmp"
echo mine >"$folder/WallPaper@notes.txt"
echo mine >"$folder/wallpaper@home.bmp"

size_of() { identify -format '%wx%h' "$folder/$1" 2>/dev/null; }
is_size() { [ "$(size_of "$1")" = "$2" ]; }
gone() { [ ! -e "$folder/$1" ]; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

check "the program starts" start
check "the other monitor's canvas has its size" wait_for 10 is_size WallPaper@DUMMY1.bmp 800x600
check "WallPaper.bmp has the primary monitor's size" is_size WallPaper.bmp 1280x720
check "the root window takes no spanned canvas: the old one is removed" \
    wait_for 5 gone WallPaper-spanned.bmp
check "the canvas of a monitor not there any more is removed" gone WallPaper@HDMI-9.bmp
check "the user's own files stay" test -e "$folder/WallPaper@notes.txt" -a -e "$folder/wallpaper@home.bmp"
cp "$folder/WallPaper.bmp" "$work/before.bmp"

xrandr --output DUMMY1 --off
check "unplugged: its canvas goes" wait_for 15 gone WallPaper@DUMMY1.bmp
check "the primary's canvas is the same picture" same "$work/before.bmp" "$folder/WallPaper.bmp"

# The server moved the primary to 0,0 when the other went; it goes back to the left.
xrandr --output DUMMY1 --mode 800x600 --left-of DUMMY0
check "plugged in again: its canvas comes back" wait_for 15 is_size WallPaper@DUMMY1.bmp 800x600
check "the primary's canvas is still the same picture" same "$work/before.bmp" "$folder/WallPaper.bmp"

kill -TERM "$vernoa"
wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
# One change at the start, and none for the monitors.
check "the rotation moved once only" grep -q '^NowWallPaper=1' "$folder/Vernoa.ini"
finish
