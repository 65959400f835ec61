#!/usr/bin/env bash
# Live test of folders that hold what is not a picture, on a real X server (Xvfb 1024x768x24),
# without a notification area so the window with its folder tree is in view: the picture folder
# under /proc (as root, /proc/kmsg answers a read only when the kernel logs something), and a
# folder of a FIFO and a device named like pictures. The program starts, shows its window and
# ends on SIGTERM with its settings written.
# Usage: folder_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb xdotool mkfifo convert
start_xvfb

folder=$work/program
mkdir "$folder"
cp "$exe" "$folder/vernoa"

shown() { xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null 2>&1; }
start() {
    "$folder/vernoa" >>"$work/log" 2>&1 &
    vernoa=$!
    wait_for 10 shown
}
# Ends on SIGTERM within 10 s: only a window whose event loop runs can.
ends_on_term() {
    kill -TERM "$vernoa"
    wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
}
ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }

# The folder tree lists /, /proc and /proc/self, kmsg among them.
printf '[Main]\nWallDir=/proc/self\n' >"$folder/Vernoa.ini"
check "WallDir=/proc/self: starts with its window" start
# Time for the tree to list its branches.
sleep 2
check "WallDir=/proc/self: the window is still there" shown
check "WallDir=/proc/self: SIGTERM ends it" ends_on_term
check "WallDir=/proc/self: the settings are written" test "$(ini WallDir)" = /proc/self

# A FIFO and a character device named like pictures, before a real picture.
odd=$work/odd
mkdir "$odd"
mkfifo "$odd/a-pipe.jpg"
ln -s /dev/zero "$odd/b-zero.bmp"
convert -size 64x48 xc:'#0000ff' "$odd/c.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\n' "$odd" >"$folder/Vernoa.ini"
check "a FIFO and a device: starts with its window" start
sleep 2
check "a FIFO and a device: SIGTERM ends it" ends_on_term
check "a FIFO and a device: the settings are written" test "$(ini WallDir)" = "$odd"

finish
