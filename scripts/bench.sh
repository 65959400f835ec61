#!/usr/bin/env bash
# Sets everything up, builds the benchmarks and runs them, then times the same picture with
# feh, ImageMagick, djpeg and a bare Qt decode. SCREEN=, ROUNDS= and RUNS= tune the comparison.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build
. "$here/common.sh"

"$here/setup.sh"
"${as_user[@]}" "$build/bench/compose_bench"
"${as_user[@]}" "$build/bench/vernoa_bench"
"${as_user[@]}" "$build/bench/change_bench"
"${as_user[@]}" "$build/bench/monitors_bench"
"${as_user[@]}" "$top/bench/startup_change.sh" "$build"
"${as_user[@]}" "$top/bench/memory_over_changes.sh" "$build"
"${as_user[@]}" "$top/bench/compare_peers.sh" "$build"
