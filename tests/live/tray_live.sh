#!/usr/bin/env bash
# The real program in a notification area (trayer, the XEmbed tray) on Xvfb, used as a person
# would: left click turns timed changes on and the wallpaper then changes by itself after the
# one-minute interval; right click changes it at once; double click opens the window and leaves
# the timer as it was; quitting removes the icon. Takes a little over a minute.
# Usage: tray_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb trayer xdotool xwininfo xwd convert
start_xvfb
trayer --SetDockType true --expand false --widthtype pixel --width 200 >/dev/null 2>&1 &
pids+=($!)

folder=$work/program
mkdir -p "$folder/pics"
cp "$exe" "$folder/vernoa"
convert -size 64x48 xc:'#00ff00' "$folder/pics/a.bmp"
convert -size 64x48 xc:'#0000ff' "$folder/pics/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeTimer=1\nEnableTimer=0\nAlign=3\nSaveAspect=0\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

icon_geometry() { # "x y" of the icon's centre, from the window embedded in trayer's panel
    xwininfo -root -tree | awk '/"panel"/ {inpanel=1; next}
        inpanel && /"ヴェルノア"/ { split($NF, a, "+"); split($(NF-1), s, "[x+]");
                                    print a[2] + int(s[1] / 2), a[3] + int(s[2] / 2); exit }'
}
icon_present() { [ -n "$(icon_geometry)" ]; }
visible() { xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null 2>&1; }
ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }

"$folder/vernoa" >"$work/log" 2>&1 &
vernoa=$!
check "the icon appears in the tray" wait_for 20 icon_present
read -r ix iy <<<"$(icon_geometry)"
check "the window stays hidden" bash -c '! xdotool search --onlyvisible --name "^ヴェルノア$" >/dev/null 2>&1'
before=$(root_pixel 512 400)

xdotool mousemove "$ix" "$iy" click 1
# The timer is on now: within the one-minute interval the wallpaper changes by itself.
changed() { [ "$(root_pixel 512 400)" = "srgb(0,0,255)" ]; }
check "timed change after a minute" wait_for 75 changed
check "no window appeared" bash -c '! xdotool search --onlyvisible --name "^ヴェルノア$" >/dev/null 2>&1'

xdotool mousemove "$ix" "$iy" click 3
back() { [ "$(root_pixel 512 400)" = "srgb(0,255,0)" ]; }
check "right click changes the wallpaper now" wait_for 10 back

xdotool mousemove "$ix" "$iy" click --repeat 2 --delay 80 1
check "double click opens the window" wait_for 10 visible

kill -TERM "$vernoa"
check "the program ends" wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
check "quitting removes the icon" bash -c '! xwininfo -root -tree | grep -A50 "\"panel\"" | grep -q "ヴェルノア"'
check "timed changes stay on after the double click" test "$(ini EnableTimer)" = 1
check "the wallpaper was not the second picture at first" test "$before" != "srgb(0,0,255)"

finish
