#!/usr/bin/env bash
# The end of the program meeting a change still being composed, on Xvfb as a user meets it: with
# "終了時に壁紙を変更しておく" on, `vernoa --change` is followed at once by SIGTERM or
# `vernoa --quit`, at several distances. Whatever the timing, the end leaves WallPaper.bmp
# holding the picture the stored selection names (the one prepared for the next sign-in), and
# nothing is written after it.
# Usage: end_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb trayer xwininfo convert identify timeout
start_xvfb
start_tray
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
own_folder "$exe"

# Four large pictures, one colour each, that fill the screen with "拡大": large enough that a
# change is still being composed when the end comes.
colours=('#ff0000' '#00ff00' '#0000ff' '#ffff00')
mkdir "$folder/pics"
for i in 0 1 2 3; do
    convert -size 4800x3600 xc:"${colours[$i]}" -quality 95 "$folder/pics/p$i.jpg"
done

ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }
# Which of the pictures WallPaper.bmp's centre shows (JPEG shifts a colour by a step or two):
# the colour with each channel rounded to full or none, as #rrggbb.
file_colour() {
    convert "$folder/WallPaper.bmp" -format '%[fx:int(p{512,384}.r+0.5)] %[fx:int(p{512,384}.g+0.5)] %[fx:int(p{512,384}.b+0.5)]' info: 2>/dev/null |
        awk '{ printf "#%s%s%s", $1 ? "ff" : "00", $2 ? "ff" : "00", $3 ? "ff" : "00" }'
}
ended() { ! kill -0 "$vernoa" 2>/dev/null; }

trial=0
for how in term quit; do
    for delay in 0 0.05 0.15 0.3 0.6; do
        trial=$((trial + 1))
        printf '[Main]\nWallDir=%s\nNowWallPaper=%d\nChangeOnExit=1\nAlign=3\nSaveAspect=0\n' \
            "$folder/pics" $((trial % 4)) >"$folder/Vernoa.ini"
        start || { check "trial $trial: the program starts" false; continue; }
        timeout 30 "$folder/vernoa" --change >>"$work/log" 2>&1 &
        changer=$!
        sleep "$delay"
        if [ "$how" = term ]; then
            kill -TERM "$vernoa"
        else
            timeout 30 "$folder/vernoa" --quit >>"$work/log" 2>&1
        fi
        check "trial $trial ($how after ${delay}s): the program ends" wait_for 30 ended
        wait "$changer" 2>/dev/null
        stored=$(ini NowWallPaper)
        want=${colours[${stored:-0}]}
        got=$(file_colour)
        check "trial $trial ($how after ${delay}s): WallPaper.bmp holds p$stored ($want), got $got" \
            test "$got" = "$want"
        # Nothing writes after the end: a moment later it still does.
        sleep 0.3
        check "trial $trial: nothing is written after the end" test "$(file_colour)" = "$want"
    done
done
finish
