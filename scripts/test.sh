#!/usr/bin/env bash
# Sets everything up (packages, build) and runs every test. Run it as root (a fresh Debian, CI)
# or through sudo from a user account: `scripts/test.sh` or `sudo scripts/test.sh`.
#
# After the Linux build, three legs run side by side, each logging to build/test-logs/<leg>.log
# (printed when the leg fails): much of their time is waiting (on the live tests' sleeps and
# timers, on Wine, on the fuzzers' clocks), so on two cores they overlap well. Every leg's
# failure fails the run.
#   linux        the unit and live tests of the Linux build
#   windows_fuzz the Qt-free code and the Win32 layer built with MinGW-w64 and tested under Wine;
#                the whole program for Windows: Qt for Windows built once (kept outside the
#                checkout; the first build takes about a quarter of an hour), the package a
#                Windows user downloads, and that package run under Wine in code page 932 with
#                a tray, screenshots in build-windows-qt/screenshots; then each fuzz target for
#                a minute on its seed corpus (any finding fails)
#   sanitizers   the unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer, then
#                with ThreadSanitizer (the compositions on the worker thread and what the
#                window's thread and the end of the program do meanwhile); any finding fails
# Build trees and the compiler cache are reused: a second run rebuilds nothing that did not change.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
. "$here/common.sh"
# (the presets are found from here)
cd "$top"

started=$(date +%s)
"$here/setup.sh"
# No test may reach a desktop session bus or display that happens to be around.
unset DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

logs=$top/build/test-logs
"${as_user[@]}" mkdir -p "$logs"

linux_leg() {
    "${as_user[@]}" ctest --preset dev -j "$(nproc)"
}
windows_fuzz_leg() {
    "$here/windows_tests.sh"
    "$here/windows_qt.sh" >/dev/null
    "${as_user[@]}" "$here/windows_package.sh" "$top/build-windows-qt/package"
    "${as_user[@]}" "$top/tests/live/windows_program_live.sh" \
        "$top/build-windows-qt/package/Vernoa" "$top/build-windows-qt/screenshots"
    # (after the Windows steps, the shortest: so the three legs end at about the same time)
    "$here/fuzz.sh" 60
}
sanitizers_leg() {
    "$here/sanitizer_tests.sh"
    "$here/thread_sanitizer_tests.sh"
}

declare -A leg_of_pid leg_started
start_leg() {
    local name=$1
    # (each leg stops at its first failing step, as the whole command did when run in a row)
    (set -e; "${name}_leg") >"$logs/$name.log" 2>&1 &
    leg_of_pid[$!]=$name
    leg_started[$name]=$(date +%s)
    echo "test: $name started (log: $logs/$name.log)"
}
for leg in linux windows_fuzz sanitizers; do
    start_leg "$leg"
done

failed=()
while [ ${#leg_of_pid[@]} -gt 0 ]; do
    status=0
    wait -n -p pid "${!leg_of_pid[@]}" || status=$?
    name=${leg_of_pid[$pid]}
    unset "leg_of_pid[$pid]"
    took=$(($(date +%s) - leg_started[$name]))
    if [ "$status" -eq 0 ]; then
        echo "test: $name passed in $took s"
    else
        failed+=("$name")
        echo "test: $name FAILED (exit status $status) after $took s; its log:"
        sed 's/^/    /' "$logs/$name.log"
        echo "test: end of the $name log ($logs/$name.log)"
    fi
done

total=$(($(date +%s) - started))
if [ ${#failed[@]} -gt 0 ]; then
    echo "test: FAILED: ${failed[*]} (in $total s)"
    exit 1
fi
echo "test: every test passed in $total s"
