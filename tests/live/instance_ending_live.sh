#!/usr/bin/env bash
# A command that meets the end of the running Vernoa, on Xvfb with a tray: `vernoa --quit` and
# `vernoa --change` started at the same moment, again and again. Whichever comes first, neither
# fails: the change is done by the running program before it ends, or the start that carries it
# waits for the end and starts Vernoa anew, which changes the wallpaper and keeps running.
# Usage: instance_ending_live.sh <path to vernoa> [rounds]
set -uo pipefail
exe=$1
rounds=${2:-40}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb trayer xwininfo convert
start_xvfb
start_tray

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
own_folder "$exe"
mkdir "$folder/pics"
convert -size 64x48 xc:'#00ff00' "$folder/pics/a.bmp"
convert -size 64x48 xc:'#0000ff' "$folder/pics/b.bmp"
# Not the first run: the program starts hidden in the tray, and changes at its end too.
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeTimer=10\nEnableTimer=0\nChangeOnExit=1\nAlign=3\nSaveAspect=0\n' \
    "$folder/pics" >"$folder/Vernoa.ini"

alive() { kill -0 "$1" 2>/dev/null; }
# exited_or_listening <pid>: the start has ended, or is the running program and listens.
exited_or_listening() { ! alive "$1" || [ -S "$(instance_socket)" ]; }

failed_rounds=0
took_over=0
for round in $(seq "$rounds"); do
    start || { echo "FAIL: round $round: the program did not start"; failures=$((failures + 1)); break; }
    "$folder/vernoa" --quit >>"$work/log" 2>&1 &
    quit=$!
    "$folder/vernoa" --change >>"$work/log" 2>&1 &
    change=$!
    wait "$quit"
    quit_said=$?
    # The running program ends either way: the quit reaches it, before or after the change.
    wait_for 20 bash -c "! kill -0 $vernoa 2>/dev/null"
    wait "$vernoa" 2>/dev/null
    ended_said=$?
    # The change's start has ended, or it took the place of the program that ended.
    wait_for 20 exited_or_listening "$change"
    ok=1
    [ "$quit_said" = 0 ] || { echo "round $round: --quit exited with $quit_said"; ok=0; }
    [ "$ended_said" = 0 ] || { echo "round $round: the running program exited with $ended_said"; ok=0; }
    if alive "$change"; then
        took_over=$((took_over + 1))
        # A Vernoa that serves later starts like any other, and ends on --quit.
        timeout 30 "$folder/vernoa" --show >>"$work/log" 2>&1 || { echo "round $round: --show to the new program failed"; ok=0; }
        timeout 30 "$folder/vernoa" --quit >>"$work/log" 2>&1 || { echo "round $round: --quit to the new program failed"; ok=0; }
        wait_for 20 bash -c "! kill -0 $change 2>/dev/null"
    fi
    if alive "$change"; then
        echo "round $round: the start of --change neither ended nor took over"
        kill -KILL "$change"
        ok=0
    fi
    wait "$change" 2>/dev/null
    change_said=$?
    [ "$change_said" = 0 ] || { echo "round $round: --change exited with $change_said"; ok=0; }
    [ "$ok" = 1 ] || failed_rounds=$((failed_rounds + 1))
done
echo "rounds: $rounds, the change started a new program in $took_over"
check "no round failed" test "$failed_rounds" = 0
check "no start was left without an answer" bash -c "! grep -q 'did not answer' '$work/log'"
finish
