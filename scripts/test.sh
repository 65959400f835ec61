#!/usr/bin/env bash
# Sets everything up (packages, build) and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build
. "$here/common.sh"

"$here/setup.sh" "$build"
# No test may reach a desktop session bus or display that happens to be around.
unset DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
"${as_user[@]}" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The Windows side: the Qt-free code and the Win32 layer, cross-compiled with MinGW-w64 and run
# under Wine (the real profile functions serve as the reference for the settings file).
"$here/windows_tests.sh" "$top/build-windows"

# The unit tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer; then each
# fuzz target for a minute on its seed corpus. Any finding fails the run.
"$here/sanitizer_tests.sh" "$top/build-sanitize"
"$here/fuzz.sh" "$top/build-fuzz" 60
