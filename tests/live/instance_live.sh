#!/usr/bin/env bash
# One Vernoa per program folder and its command line, on Xvfb with a tray (trayer), as a user
# meets them: a second start shows the running program's window and exits; --change, --timer,
# --show and --quit reach the running program; neither a program killed with SIGKILL nor a lock
# that nobody holds, whatever it says, blocks the next start; a runtime folder too long for a
# socket is named at once; --help, --version and --autostart work without a display and leave
# no file, and --autostart refuses a program folder whose name a desktop entry cannot hold.
# Usage: instance_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb trayer xdotool xwininfo xwd convert desktop-file-validate timeout
start_xvfb
trayer --SetDockType true --expand false --widthtype pixel --width 200 >/dev/null 2>&1 &
pids+=($!)
wait_for 5 bash -c 'xwininfo -root -tree 2>/dev/null | grep -qi trayer'

# The user's private folders: where the running program listens, and where autostart goes.
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"

folder=$work/program
mkdir -p "$folder/pics"
cp "$exe" "$folder/vernoa"
convert -size 64x48 xc:'#00ff00' "$folder/pics/a.bmp"
convert -size 64x48 xc:'#0000ff' "$folder/pics/b.bmp"
# Not the first run: the program starts hidden in the tray.
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeTimer=10\nEnableTimer=0\nAlign=3\nSaveAspect=0\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

visible() { xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null 2>&1; }
hidden() { ! visible; }
ini() { grep -a "^$1=" "$folder/Vernoa.ini" | head -n1 | cut -d= -f2- | tr -d '\r'; }
icon_centre() {
    xwininfo -root -tree | awk '/"panel"/ {inpanel=1; next}
        inpanel && /"ヴェルノア"/ { split($NF, a, "+"); split($(NF-1), s, "[x+]");
                                    print a[2] + int(s[1] / 2), a[3] + int(s[2] / 2); exit }'
}
icon_pixel() { local x y; read -r x y <<<"$(icon_centre)"; [ -n "$x" ] && root_pixel "$x" "$y"; }
running() { kill -0 "$vernoa" 2>/dev/null; }
ended() { ! running; }
# A later start: runs to its end (or is stopped after 30 s), its exit code in $said.
later() {
    timeout 30 "$folder/vernoa" "$@" >>"$work/log" 2>&1
    said=$?
}
start_first() {
    "$folder/vernoa" "$@" >>"$work/log" 2>&1 &
    vernoa=$!
    wait_for 20 bash -c '[ -n "$(xwininfo -root -tree | awk "/\"panel\"/ {p=1} p && /\"ヴェルノア\"/ {print; exit}")" ]'
}

check "the first start shows its icon" start_first
check "and stays hidden" hidden
check "the icon is grey: timed changes off" test "$(icon_pixel)" = "srgb(128,128,128)"

later
check "a second start exits with 0" test "$said" = 0
check "the first program's window shows" wait_for 10 visible
check "the first program still runs" running

before=$(md5sum <"$folder/WallPaper.bmp")
later --change
check "--change exits with 0" test "$said" = 0
# The picture is composed in the background: the change lands a moment after the answer.
rewritten() { [ "$(md5sum <"$folder/WallPaper.bmp")" != "$before" ]; }
check "--change rewrote WallPaper.bmp" wait_for 10 rewritten
blue() { [ "$(root_pixel 512 400)" = "srgb(0,0,255)" ]; }
check "the desktop shows the next picture" wait_for 10 blue

later --timer toggle
check "--timer toggle exits with 0" test "$said" = 0
red() { [ "$(icon_pixel)" = "srgb(255,0,0)" ]; }
check "the icon turns red: timed changes on" wait_for 5 red

later --timer off
check "--timer off exits with 0" test "$said" = 0
grey() { [ "$(icon_pixel)" = "srgb(128,128,128)" ]; }
check "the icon turns grey again" wait_for 5 grey
later --timer on
check "--timer on exits with 0" test "$said" = 0
check "the icon is red" wait_for 5 red

later --quit
check "--quit exits with 0" test "$said" = 0
check "the running program ends" wait_for 10 ended
wait "$vernoa"
check "with exit code 0" test "$?" = 0
check "its settings are written: timed changes on" test "$(ini EnableTimer)" = 1
check "its settings are written: the second picture" test "$(ini NowWallPaper)" = 1

later --quit
check "--quit with nothing running exits with 0" test "$said" = 0
check "and starts nothing" bash -c '! xdotool search --name "^ヴェルノア$" >/dev/null 2>&1'

# Killed without a chance to clean up: its socket and lock stay behind.
check "a start after --quit works" start_first
kill -KILL "$vernoa"
wait "$vernoa" 2>/dev/null
check "the killed program left its socket" test -S "$(instance_socket)"
check "a start after kill -9 works" start_first
later --show
check "and a later --show reaches it" test "$said" = 0
check "its window shows" wait_for 10 visible
later --quit
check "--quit ends it" wait_for 10 ended

# With nothing running, --change starts the program and changes at once.
"$folder/vernoa" --change >>"$work/log" 2>&1 &
vernoa=$!
green() { [ "$(root_pixel 512 400)" = "srgb(0,255,0)" ]; }
check "--change with nothing running starts one that changes" wait_for 20 green
check "which keeps running" running
later --quit
check "and ends on --quit" wait_for 10 ended

# A lock that nobody holds, whatever it says, does not hold up a start.
for contents in '' 'garbage' "$$
sleep
another-host" "$$
bash
$(hostname)"; do
    printf '%s\n' "$contents" >"$(instance_socket).lock"
    touch -d '1 minute ago' "$(instance_socket).lock"
    check "a start past a lock nobody holds ($(printf %s "$contents" | head -n1)) works" start_first
    later --quit
    check "and --quit ends it" wait_for 10 ended
done

# A runtime folder too long for a socket's path is named at once, and nothing starts.
long=$work/$(printf 'very-long-folder-name-%.0s' 1 2 3 4)
mkdir -m 700 "$long"
XDG_RUNTIME_DIR=$long timeout 30 "$folder/vernoa" --change >"$work/long" 2>&1
said=$?
cat "$work/long" >>"$work/log"
check "a start with a too long runtime folder exits with 1" test "$said" = 1
check "and says the socket's path is too long" grep -q "bytes long" "$work/long"
check "and starts nothing" bash -c '! xdotool search --name "^ヴェルノア$" >/dev/null 2>&1'

# Without a display: answers, no program, no file.
bare=$work/bare
mkdir -p "$bare" && cp "$exe" "$bare/vernoa"
for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/bare-run" \
        XDG_DATA_HOME="$work/bare-data" timeout 10 "$bare/vernoa" "$option" 2>&1)
    check "$option without a display exits with 0" test "$?" = 0
    check "$option prints" test -n "$out"
done
check "--version names the program" bash -c "env -u DISPLAY '$bare/vernoa' --version | grep -qx 'Vernoa [0-9.]*'"
check "--help names --change" bash -c "env -u DISPLAY '$bare/vernoa' --help | grep -q -- '--change'"
check "no file is left beside the program" test "$(ls -A "$bare")" = vernoa
check "no runtime or data folder is made" test ! -e "$work/bare-run" -a ! -e "$work/bare-data"
env -u DISPLAY timeout 10 "$bare/vernoa" --timer sometimes >"$work/usage" 2>&1
check "a wrong value is a usage error" test "$?" = 2
check "that names what is allowed" grep -q 'on, off or toggle' "$work/usage"

# Start at sign-in, without a display.
entry=$XDG_CONFIG_HOME/autostart/io.github.vernoa.Vernoa.desktop
env -u DISPLAY timeout 10 "$folder/vernoa" --autostart on >>"$work/log" 2>&1
check "--autostart on exits with 0" test "$?" = 0
check "it writes the autostart entry" test -s "$entry"
check "whose Exec is this program" grep -qx "Exec=\"$folder/vernoa\"" "$entry"
check "which the validator accepts" desktop-file-validate "$entry"
env -u DISPLAY timeout 10 "$folder/vernoa" --autostart off >>"$work/log" 2>&1
check "--autostart off exits with 0" test "$?" = 0
check "it removes the entry" test ! -e "$entry"
# From a folder whose name is not UTF-8 (Latin-1 here), no desktop entry can name the program.
latin=$work/$(printf 'Programme f\xfcr')
mkdir "$latin" && cp "$exe" "$latin/vernoa"
env -u DISPLAY timeout 10 "$latin/vernoa" --autostart on >"$work/latin" 2>&1
said=$?
cat "$work/latin" >>"$work/log"
check "--autostart on from a folder that is not UTF-8 exits with 1" test "$said" = 1
check "and says why" grep -q "UTF-8" "$work/latin"
check "and writes no entry" test ! -e "$entry"

finish
