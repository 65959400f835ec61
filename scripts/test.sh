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

# The whole program for Windows: Qt for Windows built once (kept outside the checkout; the first
# build takes about a quarter of an hour), the package a Windows user downloads, and that package
# run under Wine in code page 932 with a tray, screenshots in build-windows-qt/screenshots.
"$here/windows_qt.sh" >/dev/null
"${as_user[@]}" "$here/windows_package.sh" "$top/build-windows-qt/package"
"${as_user[@]}" "$top/tests/live/windows_program_live.sh" "$top/build-windows-qt/package/Vernoa" \
    "$top/build-windows-qt/screenshots"

# The unit tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer; then each
# fuzz target for a minute on its seed corpus. Any finding fails the run.
"$here/sanitizer_tests.sh" "$top/build-sanitize"
# And with ThreadSanitizer: the compositions on the worker thread and what the window's thread
# and the end of the program do meanwhile.
"$here/thread_sanitizer_tests.sh" "$top/build-tsan"
"$here/fuzz.sh" "$top/build-fuzz" 60
