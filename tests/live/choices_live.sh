#!/usr/bin/env bash
# Live test of the user's choices surviving what happens around the program, on a real X server
# (Xvfb 1024x768x24) with a notification area: a hotkey another program holds at one start
# stays chosen and works at the next start once the key is free; a picture folder that is not
# there at the start is kept, told once and taken up when it appears; deleting the picture on
# screen lets the rotation go on with the one after it (before it, descending).
# Usage: choices_live.sh <path to vernoa> <path to hotkey_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb xdotool xwininfo xprop convert xwd md5sum trayer timeout
test -x "$probe" || { echo "SKIP: $probe is missing"; exit 77; }
start_xvfb
start_tray
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
own_folder "$exe"

stop() {
    kill -TERM "$vernoa"
    wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null" || { kill -KILL "$vernoa"; return 1; }
    wait "$vernoa"
}
ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }
centre_is() { [ "$(root_pixel 512 384)" = "$1" ]; }
# A later start handing --change to the running program.
change() { timeout 30 "$folder/vernoa" --change >>"$work/log" 2>&1; }
no_box() { ! box_open; }
close_box() {
    local w
    for w in $(xdotool search --onlyvisible --name '^ヴェルノア$' 2>/dev/null); do
        if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            xdotool windowactivate --sync "$w" key Return 2>/dev/null ||
                xdotool windowfocus --sync "$w" key Return
        fi
    done
    wait_for 10 no_box
}

green='srgb(0,255,0)'
blue='srgb(0,0,255)'
yellow='srgb(255,255,0)'
# pictures <folder>: p0 … p4, each one colour, filling the screen with the layout "拡大".
pictures() {
    mkdir -p "$1"
    local i=0 colour
    for colour in '#ff0000' '#00ff00' '#0000ff' '#ffff00' '#ff00ff'; do
        convert -size 64x48 xc:"$colour" "$1/p$i.bmp"
        i=$((i + 1))
    done
}

# --- A hotkey another program holds at one start.
hold_ctrl_f12 "$probe"

pictures "$work/hot"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nAlign=3\nSaveAspect=0\n[HotKey]\nKey=F12\nCtrl=1\nEnabled=1\n' \
    "$work/hot" >"$folder/Vernoa.ini"
check "held hotkey: starts" start
check "held hotkey: a message box says so" wait_for 10 box_open
check "held hotkey: SIGTERM ends it" stop
check "held hotkey: the choice to use it is kept" test "$(ini Enabled)" = 1

echo 'unregister' >&4
check "the other program lets the key go" wait_for 10 grep -q '^unregistered' "$work/probe.out"
check "free hotkey: starts" start
sleep 1
check "free hotkey: no message box" no_box
xdotool key ctrl+F12
check "free hotkey: Ctrl+F12 changes the wallpaper" wait_for 10 centre_is "$green"
check "free hotkey: SIGTERM ends it" stop
check "free hotkey: still chosen" test "$(ini Enabled)" = 1
echo quit >&4
exec 4>&-

# --- A picture folder that is not there at the start: a drive mounted later.
drive=$work/media/drive
printf '[Main]\nWallDir=%s\nNowWallPaper=1\nAlign=3\nSaveAspect=0\nEnableTimer=1\nChangeTimer=1\n' \
    "$drive" >"$folder/Vernoa.ini"
: >"$work/log"
check "missing folder: starts" start
check "missing folder: a message box says so" wait_for 10 box_open
check "missing folder: the box closes" close_box
sleep 3
told=$(grep -c 'drive' "$work/log")
check "missing folder: told once, not again and again ($told)" test "$told" -le 1
check "missing folder: SIGTERM ends it" stop
check "missing folder: the folder is kept" test "$(ini WallDir)" = "$drive"
check "missing folder: its selection is kept" test "$(ini NowWallPaper)" = 1

check "missing folder again: starts" start
check "missing folder again: a message box says so" wait_for 10 box_open
check "missing folder again: the box closes" close_box
pictures "$work/staging"
mkdir -p "$work/media"
sleep 0.5
mv "$work/staging" "$drive"
# The stored selection p1 applies: the next picture is p2.
sleep 1
check "the folder appears: --change reaches the program" change
check "the folder appears: the picture after the stored one is shown" wait_for 10 centre_is "$blue"
check "the folder appears: SIGTERM ends it" stop
check "the folder appears: it is stored" test "$(ini WallDir)" = "$drive"
check "the folder appears: the selection moved on" test "$(ini NowWallPaper)" = 2

# --- The picture on screen deleted: the rotation goes on from where it stood.
for order in 1 2; do
    rm -rf "$work/pics"
    pictures "$work/pics"
    # The change at start puts p2 on screen: from p1 ascending, from p3 descending.
    if [ "$order" = 1 ]; then
        stored=1 next=$yellow # p3
    else
        stored=3 next=$green # p1
    fi
    printf '[Main]\nWallDir=%s\nNowWallPaper=%s\nChangeOnRun=1\nChangeMode=%s\nAlign=3\nSaveAspect=0\n' \
        "$work/pics" "$stored" "$order" >"$folder/Vernoa.ini"
    check "order $order: starts" start
    check "order $order: the change at start shows p2" wait_for 10 centre_is "$blue"
    rm "$work/pics/p2.bmp"
    # The list is read again once the folder has settled.
    sleep 1
    check "order $order: --change reaches the program" change
    check "order $order: the next picture is the one after the deleted one" \
        wait_for 10 centre_is "$next"
    check "order $order: SIGTERM ends it" stop
done

finish
