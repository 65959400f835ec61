#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on;
# the `fuzz` preset of CMakePresets.json: build-fuzz/) and runs each for a bounded time on a copy
# of its seed corpus (fuzz/run_fuzzer.sh, through CTest). Any finding fails the run; the input
# that found it is left in the build folder (crash-*, leak-*, timeout-*).
# Installs nothing: clang and its runtime (libclang-rt-14-dev) are in scripts/packages.txt.
# Usage: scripts/fuzz.sh [seconds per target]   (default: 60)
#
# A minute each, one after the other (each has a core while it runs). Measured on two cores
# from the seed corpora: the settings target's last new edge came a quarter of the way into its
# minute (about 110 000 of 430 000 runs), but its features kept growing to the end; the picture
# target (about 900 runs a second) still found new edges in its last seconds (476 edges at the
# end). A shorter run would cut the picture target's search short, so the minute stays.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
seconds=${1:-60}
. "$here/common.sh"

say() { printf 'fuzz: %s\n' "$*"; }
command -v clang++ >/dev/null || { say "clang++ is missing (package clang)"; exit 2; }

build=$top/build-fuzz
"${as_user[@]}" mkdir -p "$build"
configure_preset fuzz "$build" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
cd "$top"
"${as_user[@]}" cmake --build --preset fuzz -j "$(nproc)"

# No test may reach a desktop session that happens to be around.
unset DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export VERNOA_FUZZ_SECONDS=$seconds
say "running each target for $seconds s"
status=0
"${as_user[@]}" ctest --preset fuzz || status=$?
# The closing numbers: executions, coverage (edges), features, corpus, peak memory.
for log in "$build"/*_fuzzer.log; do
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | sed "s/^/fuzz: $(basename "$log" .log): /" || true
done
[ "$status" -eq 0 ] || exit 1
say "no findings"
