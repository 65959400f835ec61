#!/usr/bin/env bash
# Cross-compiles Vernoa's Qt-free libraries and its Win32 layer for 64-bit Windows (MinGW-w64)
# and runs their tests under Wine: in a fresh Wine prefix, with code page 932 as on Japanese
# Windows, without a display, and on an Xvfb screen for the tests that need one (windows,
# hotkeys pressed with SendInput, the display mode).
#
# Installs nothing: the packages are in scripts/packages.txt (scripts/setup.sh installs them).
# Usage: scripts/windows_tests.sh     (in build-windows/ at the top; the Vernoa build is the
#   `mingw` preset of CMakePresets.json)
# Exits non-zero when a tool is missing, the build fails or a test fails.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build-windows

# shellcheck source=scripts/common.sh
. "$here/common.sh"
# Through sudo, everything here runs as the user behind it (Wine refuses a prefix owned by
# another user, and nothing here needs root).
if [ ${#as_user[@]} -gt 0 ]; then
    exec "${as_user[@]}" "$0"
fi

say() { printf 'windows_tests: %s\n' "$*"; }
mkdir -p "$build"

missing=()
for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix cmake ctest wine \
    wineboot wineserver Xvfb localedef; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=("/usr/src/googletest (package googletest)")
[ -f /usr/share/i18n/locales/ja_JP ] || missing+=("/usr/share/i18n/locales/ja_JP (package locales)")
if [ ${#missing[@]} -gt 0 ]; then
    say "missing: ${missing[*]}"
    say "install the packages listed in scripts/packages.txt (scripts/setup.sh does)"
    exit 2
fi

toolchain=$top/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

# 1. GoogleTest for Windows, from Debian's sources, installed into the build folder (configured
#    once; the build notices a newer googletest package by itself).
say "building GoogleTest for Windows"
if [ ! -f "$build/googletest/build.ninja" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja "${launcher[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$build/googletest-install" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
        >"$build/googletest-configure.log"
fi
cmake --build "$build/googletest" -j "$jobs" >"$build/googletest-build.log"
cmake --install "$build/googletest" >/dev/null

# 2. Vernoa's Qt-free parts and the Win32 layer, with their tests.
say "building Vernoa's Qt-free libraries and Win32 layer for Windows"
# RelWithDebInfo (-O2 -g) as the Linux build: also keeps GCC 12's -O3 from raising a false
# -Wrestrict inside std::string (GCC bug 105329).
configure_preset mingw "$build/vernoa" >"$build/vernoa-configure.log"
(cd "$top" && cmake --build --preset mingw -j "$jobs")
if [ ! -f "$build/vernoa/tests/windows/win32_tests.exe" ]; then
    say "the Windows tests were not built: tests/CMakeLists.txt and src/platform/CMakeLists.txt"
    say "must add their windows/ folders when WIN32"
    exit 1
fi

# 3. Wine, in a prefix of its own, in a Japanese locale: LC_ALL=ja_JP.UTF-8 makes Wine use code
#    page 932 like Japanese Windows. Wine picks the code page from the variable's name alone,
#    but without the glibc locale itself it takes Unix file names as ASCII, and any path with
#    Japanese in it fails; so the locale is compiled into the build folder (LOCPATH), not
#    installed. mscoree/mshtml off: no Mono or Gecko installer.
say "compiling the ja_JP.UTF-8 locale"
rm -rf "$build/locale"
mkdir -p "$build/locale"
localedef -i ja_JP -f UTF-8 "$build/locale/ja_JP.UTF-8"
export LOCPATH=$build/locale
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# (bash itself would warn that it cannot switch: it looked for locales before LOCPATH was set)
export LC_ALL=ja_JP.UTF-8 2>/dev/null
unset DISPLAY WAYLAND_DISPLAY VERNOA_WINE_DISPLAY_MODE
xvfb_pid=
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

say "creating a fresh Wine prefix"
wineserver -k >/dev/null 2>&1 || true # a server left over from an interrupted run
rm -rf "$WINEPREFIX"
wineboot -i >"$build/wineboot.log" 2>&1 || true
wineserver -w
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "wineboot did not create the prefix; see $build/wineboot.log"
    exit 1
fi

failed=0
# Runs ctest in one Wine session. The session's server and helper processes are started first
# and detached: otherwise they inherit the first test's output pipe and every test waits ~2 s
# for them to let go of it.
run_tests() {
    local what=$1
    shift
    say "running the $what"
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    # WORKAROUND(Wine): now and then a test process does not start at all (no output, gone in
    # 10 ms) while others start in the same session; the `mingw` test preset runs a failed test
    # once more, and a test that fails for real fails twice.
    (cd "$top" && ctest --preset mingw -j "$jobs" "$@") || failed=1
    wineserver -k
    wineserver -w 2>/dev/null || true
}

run_tests "tests without a display" -LE wine-display

# Tests with windows: an Xvfb screen of a size no default has, so the display query's answer
# shows it really asked. Wine reports 32 bits per pixel for a 24-plane X screen.
display_pipe=$build/xvfb-display
rm -f "$display_pipe"
mkfifo "$display_pipe"
Xvfb -displayfd 3 -screen 0 1152x864x24 -nolisten tcp -noreset 3>"$display_pipe" \
    >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=
read -r display_number <"$display_pipe" || true
rm -f "$display_pipe"
if [ -z "$display_number" ]; then
    say "Xvfb did not start; see $build/xvfb.log"
    exit 1
fi
export DISPLAY=":$display_number"
export VERNOA_WINE_DISPLAY_MODE=1152x864x32
run_tests "tests on Xvfb display $DISPLAY" -L wine-display

if [ "$failed" -ne 0 ]; then
    say "FAILED (build and logs in $build)"
    exit 1
fi
say "all Windows tests passed"
