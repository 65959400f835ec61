# Shared by the benchmark scripts.

# bench_start BUILD_DIR TOOL...: the tools must be installed and the program and compose_bench
# (which makes the pictures) built; sets $vernoa and $make_picture, and makes a scratch folder
# $tmp. At the end, what was started from it and everything in `pids` is stopped, and $tmp goes.
bench_start() {
    local tool
    vernoa=$1/src/app/vernoa
    make_picture=$1/bench/compose_bench
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
    done
    [[ -x $vernoa && -x $make_picture ]] || { echo "build vernoa and compose_bench first" >&2; exit 1; }
    tmp=$(mktemp -d)
    pids=()
    trap bench_cleanup EXIT
}

bench_cleanup() {
    local p
    pkill -TERM -f "^$tmp/" 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}

# start_screen WxH: a private X server of that size with an XEmbed tray (trayer) on it, as a
# desktop has; DISPLAY points at it.
start_screen() {
    local fd display
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    read -r -t 10 -u "$fd" display || { echo "Xvfb did not start" >&2; exit 1; }
    exec {fd}<&-
    export DISPLAY=:$display
    trayer --SetDockType true --expand false --widthtype pixel --width 100 >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}
