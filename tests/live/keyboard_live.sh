#!/usr/bin/env bash
# Live test of the window's keyboard on a real X server (Xvfb): Tab moves on from the hotkey
# field to the next control instead of becoming the hotkey, so the stored Ctrl+F12 stays;
# Shift+Tab comes back into the field, which then takes the next key pressed in it.
# Usage: keyboard_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb xdotool xprop
start_xvfb
own_folder "$exe"

ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }
main_window() { xdotool search --onlyvisible --name '^ヴェルノア$' 2>/dev/null | head -n1; }
window_shown() { [ -n "$(main_window)" ]; }
stop() {
    kill -TERM "$vernoa"
    wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
}
# click_hotkey_field: a click into the hotkey field (Text2), which gives it the keyboard. The
# field's middle, in the window's pixels: 8160 + 1455 / 2 and 5160 + 420 / 2 twips.
click_hotkey_field() {
    local w
    w=$(main_window)
    [ -n "$w" ] || return 1
    xdotool mousemove --window "$w" 592 358 click 1
    sleep 0.5
}

# Stored: Ctrl+F12, off. The picture folder is empty, so the change button stays disabled and
# the close button is the control after the hotkey field. No notification area: the window
# shows at the start.
mkdir "$work/empty"
printf '[Main]\nWallDir=%s\nChangeOnRun=0\n[HotKey]\nKey=F12\nCtrl=1\nAlt=0\nShift=0\nEnabled=0\n' \
    "$work/empty" >"$folder/Vernoa.ini"
check "the program starts" start
check "its window shows" wait_for 10 window_shown
check "a click puts the keyboard into the hotkey field" click_hotkey_field
xdotool key Tab
sleep 0.3
# Were the keyboard still in the field, F5 would become the hotkey.
xdotool key F5
sleep 0.3
# The focus is on the close button now: Space presses it, which asks before quitting.
xdotool key space
check "after Tab the close button has the keyboard: it asks before quitting" wait_for 5 box_open
check "SIGTERM ends the program" stop
check "Vernoa.ini keeps the hotkey's key" test "$(ini Key)" = F12
check "and its Ctrl" test "$(ini Ctrl)" = 1
check "and its Shift" test "$(ini Shift)" = 0

# Shift+Tab comes back into the field from the control after it; Ctrl+F9 pressed there is
# taken, and the Shift held for Shift+Tab is not.
check "the program starts again" start
check "its window shows again" wait_for 10 window_shown
check "a click puts the keyboard into the hotkey field again" click_hotkey_field
xdotool key Tab
sleep 0.3
xdotool key shift+Tab
sleep 0.3
xdotool key ctrl+F9
sleep 0.3
check "SIGTERM ends the program again" stop
check "the key pressed after Shift+Tab is stored" test "$(ini Key)" = F9
check "with its Ctrl" test "$(ini Ctrl)" = 1
check "and without the Shift of Shift+Tab" test "$(ini Shift)" = 0

finish
