#!/usr/bin/env bash
# KDE Plasma 5 with two screens: the real plasmashell on Xorg's dummy driver (the primary
# monitor DUMMY0, 1280 x 720, on the right; DUMMY1, 800 x 600, on the left) with a session bus of
# its own. Each desktop (one per screen) gets its screen's canvas, and the screen shows each
# canvas on its own monitor pixel for pixel: hand-made ones set through the backend, then those
# a change of the program composes, a red picture of 100 x 50 centred on green on each.
# Usage: plasma_monitors_live.sh <path to vernoa> <path to wallpaper_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need plasmashell xdotool identify dbus-daemon dbus-send gdbus dbus-update-activation-environment xrandr xwd convert compare runuser
start_xorg_dummy
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
check "the server has two monitors" two_dummy_monitors
kde_session
# Services the bus starts for Plasma need the display too.
dbus-update-activation-environment --all >/dev/null 2>&1

plasmashell --no-respawn >"$work/plasma.log" 2>&1 &
check "plasmashell draws the desktop" wait_for 40 on_bus org.kde.plasmashell
# The desktops plasmashell made, one per screen, as "screen:x,y,WxH".
desktops() {
    gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell \
        --method org.kde.PlasmaShell.evaluateScript \
        'var ds = desktops(); var out = []; for (var i = 0; i < ds.length; i++) { var g = screenGeometry(ds[i].screen); out.push(ds[i].screen + ":" + g.x + "," + g.y + "," + g.width + "x" + g.height); } print(out.sort().join(" "));' 2>/dev/null
}
both_desktops() { desktops | grep -q '0,0,800x600' && desktops | grep -q '800,0,1280x720'; }
check "plasmashell has a desktop on each screen" wait_for 15 both_desktops
# The script finds a scaled screen's canvas by its place among screenCount screens.
screens() {
    gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell \
        --method org.kde.PlasmaShell.evaluateScript 'print(typeof screenCount + " " + screenCount);' 2>/dev/null
}
check "plasmashell's scripts count two screens" test "$(screens)" = "('number 2',)"

canvases=$work/canvases
mkdir "$canvases"
convert -size 1280x720 gradient:red-blue -type TrueColor BMP3:"$canvases/WallPaper.bmp"
convert -size 800x600 gradient:lime-maroon -type TrueColor BMP3:"$canvases/WallPaper@DUMMY1.bmp"
check "plasmashell takes a canvas for each screen" "$probe" plasma5 \
    --monitor "DUMMY0:800,0,1280x720:$canvases/WallPaper.bmp" \
    --monitor "DUMMY1:0,0,800x600:$canvases/WallPaper@DUMMY1.bmp"

# Plasma's panel covers the bottom of the primary screen; above it is the wallpaper alone.
check_shows "the primary screen shows its canvas pixel for pixel" 1280x660+800+0 \
    "$canvases/WallPaper.bmp" 1280x660+0+0
check_shows "the other screen shows its own canvas pixel for pixel" 800x600+0+0 \
    "$canvases/WallPaper@DUMMY1.bmp" 800x600+0+0

own_folder "$exe"
red_on_green
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
composed() {
    [ "$(size_of "$folder/WallPaper.bmp")" = 1280x720 ] &&
        [ "$(size_of "$folder/WallPaper@DUMMY1.bmp")" = 800x600 ]
}
check "the program starts with a change" start
check "it composes a canvas for each screen" wait_for 10 composed
check "no failure is reported" no_failure
out_of_view
check_shows "the primary screen shows WallPaper.bmp pixel for pixel" 1280x660+800+0 \
    "$folder/WallPaper.bmp" 1280x660+0+0
check_shows "the other screen shows WallPaper@DUMMY1.bmp pixel for pixel" 800x600+0+0 \
    "$folder/WallPaper@DUMMY1.bmp" 800x600+0+0
check "the picture is 100 x 50, centred, on the primary screen's canvas" \
    test "$(red_box "$folder/WallPaper.bmp")" = 100x50+590+335
check "the picture is 100 x 50, centred, on the other screen's canvas" \
    test "$(red_box "$folder/WallPaper@DUMMY1.bmp")" = 100x50+350+275
check "the program ends" stop_program

show_log "plasmashell output" "$work/plasma.log"
finish
