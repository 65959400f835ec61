#!/usr/bin/env bash
# Live test of hand-written settings on a real X server (Xvfb 1024x768x24) with a notification
# area: the chosen background colour stays with the automatic layout; a hotkey that another
# program already holds is told in a message box, during which the stored wallpaper stays and
# SIGTERM still ends the program cleanly; a start without a change leaves the desktop as it was
# unless a composed wallpaper from an earlier run is there to bring back; temporaries of saves a
# kill interrupted are removed at start; a Vernoa.ini in UTF-16 without a byte order mark stays
# so.
# Usage: settings_live.sh <path to vernoa> <path to hotkey_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb xdotool xwininfo xprop identify convert xwd xsetroot md5sum trayer iconv od find
test -x "$probe" || { echo "SKIP: $probe is missing"; exit 77; }
start_xvfb

# A notification area, as a desktop has: later runs start hidden in it.
start_tray

# A program folder of its own: the folder of the executable.
own_folder "$exe"
# ended_with <status>: the program ends within ten seconds, with that exit status.
ended_with() {
    for _ in $(seq 100); do kill -0 "$vernoa" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$vernoa" 2>/dev/null; then
        kill -KILL "$vernoa"
        wait "$vernoa" 2>/dev/null
        echo "   still running ten seconds after SIGTERM"
        return 1
    fi
    wait "$vernoa"
    local status=$?
    [ "$status" -eq "$1" ] || echo "   exit status $status"
    [ "$status" -eq "$1" ]
}
stop() { kill -TERM "$vernoa"; ended_with 0; }
ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }
# The hand-written files hold no window position; the program writes one at the end.
written() { [ -n "$(ini Top)" ]; }
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
size_is() { [ "$(size_of "$1")" = "$2" ]; }
pixel_is() { [ "$(root_pixel "$1" "$2")" = "$3" ]; }

green='srgb(0,255,0)'
blue='srgb(0,0,255)'

# The chosen background colour with the automatic layout: a small picture centred on it.
mkdir "$work/small"
convert -size 64x48 xc:'#0000ff' "$work/small/a.bmp"
cp "$work/small/a.bmp" "$work/small/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=4\nNewBackColor=1\nBackColor=65280\n[Auto]\nSize=35\nLargeMode=1\nSmallMode=1\n' \
    "$work/small" >"$folder/Vernoa.ini"
check "automatic layout, small picture centred: starts" start
check "the picture is centred" wait_for 10 pixel_is 512 384 "$blue"
check "the free area shows the chosen green" pixel_is 100 100 "$green"
check "and at the far corner too" pixel_is 1020 760 "$green"
check "SIGTERM ends it" stop
check "Vernoa.ini is written" written
check "the chosen colour is written back" test "$(ini BackColor)" = 65280
check "the background colour box stays on" test "$(ini NewBackColor)" = 1

# Every picture counts as large and is enlarged keeping its shape: a wide picture leaves
# strips above and below, in the chosen colour.
mkdir "$work/wide"
convert -size 200x50 xc:'#0000ff' "$work/wide/a.bmp"
cp "$work/wide/a.bmp" "$work/wide/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=4\nSaveAspect=1\nNewBackColor=1\nBackColor=65280\n[Auto]\nSize=0\nLargeMode=3\n' \
    "$work/wide" >"$folder/Vernoa.ini"
check "automatic layout, wide picture enlarged: starts" start
check "the picture fills the width" wait_for 10 pixel_is 5 384 "$blue"
check "the strip above shows the chosen green" pixel_is 512 100 "$green"
check "the strip below shows the chosen green" pixel_is 512 700 "$green"
check "WallPaper.bmp is the screen's size" size_is "$folder/WallPaper.bmp" 1024x768
check "SIGTERM ends it" stop
check "Vernoa.ini is written" written
check "the chosen colour is written back" test "$(ini BackColor)" = 65280

# A later run without a change at start-up and without WallPaper.bmp: the desktop keeps its
# own colour; the blank file made at the start is not put on it.
rm -f "$folder/WallPaper.bmp"
xsetroot -solid '#123456'
own='srgb(18,52,86)'
check "the desktop has its own colour to begin with" pixel_is 512 384 "$own"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=0\nAlign=3\nSaveAspect=0\n' \
    "$work/small" >"$folder/Vernoa.ini"
check "run without a wallpaper file starts" start
check "WallPaper.bmp is made, 81x33" wait_for 5 size_is "$folder/WallPaper.bmp" 81x33
sleep 1
check "the desktop keeps its own colour" pixel_is 512 384 "$own"
check "and in a corner" pixel_is 2 2 "$own"
check "SIGTERM ends it" stop

# The opposite: a wallpaper composed by an earlier run is put back, as a bare X server forgets
# its wallpaper.
convert -size 1024x768 xc:'#ff00ff' -type TrueColor BMP3:"$folder/WallPaper.bmp"
xsetroot -solid '#123456'
check "run with a composed wallpaper file starts" start
check "the composed wallpaper comes back" wait_for 10 pixel_is 512 384 'srgb(255,0,255)'
check "SIGTERM ends it" stop

# A save killed between writing its temporary and renaming it leaves the temporary beside its
# file. The next start removes those of Vernoa.ini and WallPaper.bmp, and nothing else.
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=0\n' "$work/small" >"$folder/Vernoa.ini"
stale=(Vernoa.ini.aBcDeF WallPaper.bmp.QwErTy)
lookalikes=(Vernoa.ini.backup1 Vernoa.ini.backup Vernoa.ini.bak WallPaper.bmp.aBcDe1 vernoa.ini.aBcDeF notes.txt)
for name in "${stale[@]}" "${lookalikes[@]}"; do echo "$name" >"$folder/$name"; done
check "run with temporaries of interrupted saves starts" start
for name in "${stale[@]}"; do
    check "$name is removed" test ! -e "$folder/$name"
done
for name in "${lookalikes[@]}"; do
    check "$name stays as it was" test "$(cat "$folder/$name" 2>/dev/null)" = "$name"
done
check "SIGTERM ends it" stop
rm -f "${lookalikes[@]/#/$folder/}"
check "no temporary is left after the saves at the end" \
    test -z "$(find "$folder" -regextype posix-extended \
        -regex '.*/(Vernoa\.ini|WallPaper\.bmp)\.[A-Za-z]{6}')"

# A Vernoa.ini an editor saved as UTF-16 without a byte order mark is read, and written back in
# UTF-16 in its byte order, still without a mark.
utf16() { iconv -f UTF-8 -t "$1"; }
text16() { iconv -f "$1" -t UTF-8 "$folder/Vernoa.ini"; }
decodes() { text16 "$1" >/dev/null; }
for order in UTF-16LE UTF-16BE; do
    printf '[Main]\r\nWallDir=%s\r\nNowWallPaper=0\r\nChangeOnRun=0\r\nChangeTimer=7\r\nAlign=3\r\n' \
        "$work/small" | utf16 "$order" >"$folder/Vernoa.ini"
    check "$order without a mark: starts" start
    check "$order without a mark: SIGTERM ends it" stop
    check "$order without a mark: the file is UTF-16 in the same order" decodes "$order"
    check "$order without a mark: and without a mark" \
        test "$(head -c 4 "$folder/Vernoa.ini" | od -An -tx1 | tr -d ' ')" = \
        "$(printf '[M' | utf16 "$order" | od -An -tx1 | tr -d ' ')"
    check "$order without a mark: one [Main] section" \
        test "$(text16 "$order" | grep -c '^\[Main\]')" = 1
    check "$order without a mark: the interval read is written back" \
        test "$(text16 "$order" | grep -a '^ChangeTimer=' | tr -d '\r')" = ChangeTimer=7
    check "$order without a mark: the folder read is written back" \
        test "$(text16 "$order" | grep -a '^WallDir=' | tr -d '\r')" = "WallDir=$work/small"
    check "$order without a mark: each of the 21 settings is in it once" \
        test "$(text16 "$order" | grep -a '^[A-Za-z]*=' | cut -d= -f1 | sort -u | wc -l)+$(
            text16 "$order" | grep -ac '^[A-Za-z]*=')" = 21+21
done

# Another program holds Ctrl+F12 before Vernoa starts.
hold_ctrl_f12 "$probe"

rm -f "$folder/WallPaper.bmp"
xsetroot -solid '#123456'
mkdir "$work/pair"
convert -size 64x48 xc:'#00ff00' "$work/pair/a.bmp"
convert -size 64x48 xc:'#0000ff' "$work/pair/b.bmp"
hotkey_ini() {
    printf '[Main]\nWallDir=%s\nNowWallPaper=0\nEnableTimer=1\nChangeTimer=1\nChangeMode=3\nAlign=1\n[HotKey]\nKey=F12\nCtrl=1\nEnabled=1\n' \
        "$work/pair" >"$folder/Vernoa.ini"
}
hotkey_ini
check "run with the held hotkey starts" start
check "a message box tells the hotkey cannot be had" wait_for 10 box_open
before=$(md5sum <"$folder/WallPaper.bmp")
sleep 3
# While the box is open, the timer's first interval has not passed: nothing changes.
check "the box is still open" box_open
check "WallPaper.bmp is not rewritten while the box is open" \
    test "$(md5sum <"$folder/WallPaper.bmp")" = "$before"
check "WallPaper.bmp is still the blank one" size_is "$folder/WallPaper.bmp" 81x33
# Away from the box, which stands in the middle of the screen.
check "the desktop keeps its own colour" pixel_is 20 20 "$own"
check "SIGTERM with the box open ends the program with status 0" stop
check "Vernoa.ini is written" written
check "the hotkey's keys stay" test "$(ini Key)+$(ini Ctrl)" = F12+1
check "the stored selection stays" test "$(ini NowWallPaper)" = 0
check "timed changes stay on" test "$(ini EnableTimer)" = 1
check "random order stays" test "$(ini ChangeMode)" = 3
check "the hotkey that could not be had stays chosen" test "$(ini Enabled)" = 1
check "WallPaper.bmp is unchanged at the end" test "$(md5sum <"$folder/WallPaper.bmp")" = "$before"

# Two SIGTERMs in a row, with the box open, end it just as well.
hotkey_ini
check "run with the held hotkey starts again" start
check "the message box is open again" wait_for 10 box_open
kill -TERM "$vernoa"
kill -TERM "$vernoa" 2>/dev/null
check "two SIGTERMs end the program with status 0" ended_with 0
check "Vernoa.ini is written again" written
check "the stored selection stays again" test "$(ini NowWallPaper)" = 0

echo quit >&4
exec 4>&-
finish
