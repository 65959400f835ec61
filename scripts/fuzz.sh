#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs each for a bounded time on a copy of its seed corpus. Any finding fails the run; the
# input that found it is left in the build folder (crash-*, leak-*, timeout-*).
# Installs nothing: clang and its runtime (libclang-rt-14-dev) are in scripts/packages.txt.
# Usage: scripts/fuzz.sh [build-dir] [seconds per target]   (default: build-fuzz/, 60)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build=$(realpath -m "${1:-$top/build-fuzz}")
seconds=${2:-60}
. "$here/common.sh"

say() { printf 'fuzz: %s\n' "$*"; }
command -v clang++ >/dev/null || { say "clang++ is missing (package clang)"; exit 2; }

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
"${as_user[@]}" mkdir -p "$build"
"${as_user[@]}" env CC=clang CXX=clang++ cmake -S "$top" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERNOA_FUZZERS=ON -DVERNOA_BUILD_TESTS=OFF \
    -DVERNOA_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
targets=(settings_fuzzer picture_fuzzer)
"${as_user[@]}" cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# No test may reach a desktop session that happens to be around.
unset DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Qt's and fontconfig's caches held until exit are no finding.
export ASAN_OPTIONS=detect_leaks=0
failed=0
for target in "${targets[@]}"; do
    name=${target%_fuzzer}
    corpus=$build/corpus/$name
    rm -rf "$corpus"
    mkdir -p "$corpus"
    cp "$top/fuzz/corpus/$name"/* "$corpus/"
    [ ${#as_user[@]} -eq 0 ] || chown -R "$SUDO_USER" "$corpus"
    say "running $target for $seconds s"
    # -rss_limit_mb: the picture target decodes within Qt's limit set by the target itself.
    if ! (cd "$build" && "${as_user[@]}" "$build/fuzz/$target" -max_total_time="$seconds" \
        -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" \
        >"$build/$target.log" 2>&1); then
        failed=1
        say "$target FOUND A PROBLEM:"
        tail -n 60 "$build/$target.log"
    fi
    # The closing numbers: executions, coverage (edges), features, corpus, peak memory.
    grep -E '^#[0-9]+[[:space:]]+DONE' "$build/$target.log" | sed "s/^/fuzz: $target: /" || true
done
[ "$failed" -eq 0 ] || exit 1
say "no findings"
