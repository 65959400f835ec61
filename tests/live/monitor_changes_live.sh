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
xorg=/usr/lib/xorg/Xorg
[ -x "$xorg" ] || { echo "SKIP: Xorg is missing (package xserver-xorg-core)"; exit 77; }
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    { echo "SKIP: the dummy video driver is missing (package xserver-xorg-video-dummy)"; exit 77; }

# The server runs unprivileged and keeps away from the consoles, as in monitors_live.sh.
chmod 755 "$work"
mkdir -m 777 "$work/x"
cat >"$work/x/xorg.conf" <<'CONF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2400 1200
    EndSubSection
EndSection
CONF
as_nobody=()
[ "$(id -u)" -ne 0 ] || as_nobody=(runuser -u nobody --)
"${as_nobody[@]}" bash -c "exec $xorg -displayfd 3 -config '$work/x/xorg.conf' \
    -configdir '$work/x/none' -logfile '$work/x/xorg.log' -noreset -nolisten tcp \
    -novtswitch -sharevts 3>'$work/x/display'" >/dev/null 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/x/display" || { echo "FAIL: Xorg did not start"; cat "$work/x/xorg.log"; exit 1; }
export DISPLAY=:$(head -n1 "$work/x/display")
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP

xrandr --addmode DUMMY1 800x600 &&
    xrandr --output DUMMY0 --mode 1280x720 --pos 800x0 --primary \
        --output DUMMY1 --mode 800x600 --pos 0x0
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
