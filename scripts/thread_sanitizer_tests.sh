#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer and runs them (the live tests run in the normal
# build). Any report fails its test.
# Usage: scripts/thread_sanitizer_tests.sh   (the `tsan` preset of CMakePresets.json: build-tsan/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
. "$here/common.sh"

# Also for the build: listing the tests runs each test program.
unset DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Qt itself is not instrumented: what its own code does is left out (its internal hand-overs
# cannot be seen, so they would show as races). Every hand-over of the program's own goes
# through instrumented code (the composition runner's mutex), so its races are all seen.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0"
configure_preset tsan "$top/build-tsan"
cd "$top"
"${as_user[@]}" cmake --build --preset tsan -j "$(nproc)"
# The preset leaves out the live tests and the tests that talk over a real D-Bus daemon through
# QtDBus, whose own thread hands every message over inside QtDBus, libdbus and GLib, none of
# them instrumented: the checker would report that traffic, not the program's. The program's
# code under those tests runs on one thread.
"${as_user[@]}" ctest --preset tsan -j "$(nproc)"
