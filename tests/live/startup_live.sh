#!/usr/bin/env bash
# Live start-up / shut-down test on a real X server (Xvfb 1024x768x24), as a new user would
# meet the program: first run in an empty program folder, SIGTERM, second run, bad positions.
# Usage: startup_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb xdotool xwininfo identify convert xwd trayer
start_xvfb

# A notification area, as a desktop has: the program lives there when its window is hidden.
start_tray

# A program folder of its own: the folder of the executable.
own_folder "$exe"
visible() { xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null 2>&1; }
stop() {
    kill -TERM "$vernoa"
    for _ in $(seq 100); do kill -0 "$vernoa" 2>/dev/null || break; sleep 0.1; done
    ! kill -0 "$vernoa" 2>/dev/null
}
ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }

# First run.
check "first run starts" start
check "first run shows the window" visible
check "WallPaper.bmp is 81x33" test "$(identify -format '%wx%h' "$folder/WallPaper.bmp" 2>/dev/null)" = 81x33
check "no Vernoa.ini before the program ends" test ! -e "$folder/Vernoa.ini"
check "SIGTERM ends the program" stop
check "Vernoa.ini written at the end" test -s "$folder/Vernoa.ini"
check "Top=1935" test "$(ini Top)" = 1935
for kv in NowWallPaper=-1 ChangeTimer=10 ChangeOnRun=0 ChangeOnExit=0 EnableTimer=0 ChangeMode=1 \
          Align=1 SaveAspect=1 NewBackColor=0 BackColor=-2147483647 Size=35 LargeMode=3 \
          SmallMode=2 Key=F12 Ctrl=1 Alt=0 Shift=0 Enabled=0; do
    check "default $kv" test "$(ini "${kv%%=*}")" = "${kv#*=}"
done

# Second run: hidden. `start` returns once the program listens for later starts, the last step
# of its start-up: a window that was going to be shown is by then.
check "second run starts" start
check "second run shows no window" bash -c '! xdotool search --onlyvisible --name "^ヴェルノア$" >/dev/null 2>&1'
check "SIGINT ends the second run" bash -c "kill -INT $vernoa; for i in \$(seq 100); do kill -0 $vernoa 2>/dev/null || exit 0; sleep 0.1; done; exit 1"

# Stored positions off the screen come back centred.
for bad in 99999 -5; do
    sed -i "s/^Top=.*/Top=$bad/" "$folder/Vernoa.ini"
    check "run with Top=$bad starts" start
    check "Top=$bad comes back as 1935" bash -c "kill -HUP $vernoa; for i in \$(seq 100); do kill -0 $vernoa 2>/dev/null || break; sleep 0.1; done; grep -qx 'Top=1935' '$folder/Vernoa.ini'"
done

# A change at start-up on a bare X server: the program starts hidden and the root window
# shows the next picture composed at the screen's size.
mkdir "$folder/pics"
convert -size 64x48 xc:'#00ff00' "$folder/pics/a.bmp"
convert -size 64x48 xc:'#0000ff' "$folder/pics/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n' \
    "$folder/pics" >"$folder/Vernoa.ini"
check "run with a change at start-up starts" start
check "it stays hidden" bash -c '! xdotool search --onlyvisible --name "^ヴェルノア$" >/dev/null 2>&1'
# The wallpaper is composed and written while the program goes on starting.
screen_sized() { [ "$(identify -format '%wx%h' "$folder/WallPaper.bmp" 2>/dev/null)" = 1024x768 ]; }
check "WallPaper.bmp is the screen's size" wait_for 10 screen_sized
blue() { [ "$(root_pixel 512 600)" = "srgb(0,0,255)" ]; }
check "the root window shows the second picture" wait_for 10 blue
# Nothing here takes GSettings: GIO, and the libraries it brings, stay out of the program.
check "GIO is not loaded on a desktop without GSettings" \
    bash -c "grep -q libQt6Core /proc/$vernoa/maps && ! grep -q libgio /proc/$vernoa/maps"
check "the stored selection follows" bash -c "kill -TERM $vernoa; for i in \$(seq 100); do kill -0 $vernoa 2>/dev/null || break; sleep 0.1; done; grep -qx 'NowWallPaper=1' '$folder/Vernoa.ini'"

# The hotkey, stored on, is registered at start: Ctrl+F12 changes the wallpaper while the window
# is hidden, and the stored choice survives the shut-down that turns the hotkey off.
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nAlign=3\nSaveAspect=0\n[HotKey]\nKey=F12\nCtrl=1\nEnabled=1\n' \
    "$folder/pics" >"$folder/Vernoa.ini"
check "run with the hotkey on starts" start
# The key is grabbed, and the grab confirmed by the X server, before the window is created.
xdotool key ctrl+F12
green() { [ "$(root_pixel 512 600)" = "srgb(0,255,0)" ]; }
ok_green=1
for _ in $(seq 50); do green && { ok_green=0; break; }; sleep 0.1; done
check "Ctrl+F12 changes the wallpaper" test "$ok_green" = 0
check "the hotkey choice is kept at exit" bash -c "kill -TERM $vernoa; for i in \$(seq 100); do kill -0 $vernoa 2>/dev/null || break; sleep 0.1; done; grep -qx 'Enabled=1' '$folder/Vernoa.ini' && grep -qx 'NowWallPaper=0' '$folder/Vernoa.ini'"

# Without a notification area the window stays in view, so the program can be reached.
kill "${pids[1]}"
wait_for 5 bash -c '! xwininfo -root -tree 2>/dev/null | grep -qi trayer'
check "run without a tray starts" start
check "without a tray the window shows" wait_for 5 visible
check "SIGTERM ends it" stop

finish
