#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time on a copy of its seed corpus (the seeds stay as
# they are in the source tree). Any finding fails the run; the input that found it is left in
# the work folder (crash-*, leak-*, timeout-*) and the end of the fuzzer's log is printed.
# Usage: fuzz/run_fuzzer.sh FUZZER SEED-FOLDER WORK-FOLDER
#   VERNOA_FUZZ_SECONDS: how long, in seconds (default 60).
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: run_fuzzer.sh FUZZER SEED-FOLDER WORK-FOLDER" >&2; exit 2; }
fuzzer=$1
seeds=$2
work=$3
seconds=${VERNOA_FUZZ_SECONDS:-60}
name=$(basename "$fuzzer")
corpus=$work/corpus/${name%_fuzzer}
log=$work/$name.log

rm -rf "$corpus"
mkdir -p "$corpus"
cp "$seeds"/* "$corpus/"
# Qt's and fontconfig's caches held until exit are no finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
echo "fuzz: running $name for $seconds s (log: $log)"
# -rss_limit_mb: the picture target decodes within Qt's limit set by the target itself.
status=0
(cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 "$corpus") >"$log" 2>&1 || status=$?
# The closing numbers: executions, coverage (edges), features, corpus, peak memory.
grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | sed "s/^/fuzz: $name: /" || true
if [ "$status" -ne 0 ]; then
    echo "fuzz: $name FOUND A PROBLEM (exit status $status):"
    tail -n 60 "$log"
    exit 1
fi
