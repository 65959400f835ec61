#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit tests
# in that build (the live tests run in the normal build). A finding fails its test.
# Usage: scripts/sanitizer_tests.sh [build-dir]   (default: build-sanitize/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build=$(realpath -m "${1:-$top/build-sanitize}")
. "$here/common.sh"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Also for the build: listing the tests runs each test program.
unset DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Qt's and fontconfig's caches held until exit are no finding; everything else is.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
"${as_user[@]}" cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVERNOA_SANITIZE=ON -DVERNOA_BUILD_BENCH=OFF >/dev/null
"${as_user[@]}" cmake --build "$build" -j "$(nproc)"
"${as_user[@]}" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE live
