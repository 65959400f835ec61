#!/usr/bin/env bash
# Live test of odd folders on a real X server (Xvfb 1024x768x24), without a notification area so
# the window with its folder tree is in view: the picture folder under /proc (as root, /proc/kmsg
# answers a read only when the kernel logs something), a folder of a FIFO and a device named like
# pictures, and a folder whose name is not UTF-8, chosen with a click in the folder tree, whose
# picture goes on the desktop and which is stored and restored. The program starts, shows its
# window and ends on SIGTERM with its settings written.
# Usage: folder_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb xdotool mkfifo convert xwd xsetroot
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

# A folder whose name is not UTF-8: "壁紙" in Shift_JIS, as an archive made on Japanese Windows
# unpacks it, the only folder in the picture folder; its picture has a colour no other one here
# has.
sjis=$(printf '\x95\xc7\x8e\x86')
albums=$work/albums
mkdir -p "$albums/$sjis"
convert -size 64x48 xc:'#ff0000' "$albums/red.bmp"
convert -size 64x48 xc:'#ffff00' "$albums/$sjis/yellow.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=3\nSaveAspect=0\n' "$albums" \
    >"$folder/Vernoa.ini"
red='srgb(255,0,0)'
yellow='srgb(255,255,0)'
green='srgb(0,255,0)'
pixel_is() { [ "$(root_pixel "$1" "$2")" = "$3" ]; }
# Clicks the row below the tree's current one: the current folder is shown open and highlighted,
# so that row is its first subfolder. The folder list lies 8, 37 pixels into the window and is
# 209 pixels wide; the highlight spans the row, so a column near its right edge, past the names,
# shows it as the longest run of one colour other than white.
click_below_current() {
    local win
    win=$(xdotool search --onlyvisible --name '^ヴェルノア$' | head -n1)
    [ -n "$win" ] || return 1
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$win")"
    local column=$((X + 8 + 180)) top=$((Y + 37))
    local band
    band=$(xwd -root -silent | convert xwd:- -crop "1x174+$column+$top" +repage txt:- |
        awk -F'[,: ]+' '/^[0-9]/ {
            colour = $NF
            if (colour == previous) run++; else { run = 1; first = $2 }
            previous = colour
            if (colour != "white" && colour != "srgb(255,255,255)" && run > best) {
                best = run; from = first; to = $2
            }
        } END { if (best >= 8) print from, to }')
    [ -n "$band" ] || { echo "   no highlighted row in the folder tree"; return 1; }
    local from=${band% *} to=${band#* }
    xdotool mousemove "$column" $((top + to + 1 + (to - from + 1) / 2)) click 1
}
check "a folder whose name is not UTF-8: starts with its window" start
check "the picture folder's own picture is on the desktop" wait_for 10 pixel_is 5 5 "$red"
check "a click on the folder in the tree" click_below_current
sleep 1
"$folder/vernoa" --change >>"$work/log" 2>&1
check "a change then puts that folder's picture on the desktop" wait_for 10 pixel_is 5 5 "$yellow"
check "SIGTERM ends it" ends_on_term
# As text the settings file can hold: a file URI with the bytes that are not text escaped.
check "the folder is stored as a file URI" test "$(ini WallDir)" = "file://$albums/%95%C7%8E%86"
check "the settings file stays UTF-8" iconv -f UTF-8 -t UTF-8 "$folder/Vernoa.ini" -o /dev/null

xsetroot -solid '#00ff00'
check "the desktop has another colour meanwhile" pixel_is 5 5 "$green"
check "the next start: starts with its window" start
check "it changes to the stored folder's picture" wait_for 10 pixel_is 5 5 "$yellow"
check "SIGTERM ends it" ends_on_term
check "the folder is stored again as it was" test "$(ini WallDir)" = "file://$albums/%95%C7%8E%86"

finish
