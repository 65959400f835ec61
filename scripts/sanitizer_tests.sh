#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit tests
# in that build (the live tests run in the normal build). A finding fails its test.
# Usage: scripts/sanitizer_tests.sh   (the `asan` preset of CMakePresets.json: build-sanitize/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
. "$here/common.sh"

# Also for the build: listing the tests runs each test program.
unset DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Qt's and fontconfig's caches held until exit are no finding; everything else is.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
configure_preset asan "$top/build-sanitize"
cd "$top"
"${as_user[@]}" cmake --build --preset asan -j "$(nproc)"
# (the preset leaves the live tests out)
"${as_user[@]}" ctest --preset asan -j "$(nproc)"
