#!/usr/bin/env bash
# The display query on real X servers of several sizes and depths, also under fractional
# scale factors, where Qt's own logical geometry times the ratio is off by a pixel.
# Usage: display_live.sh <path to display_query_probe>
set -uo pipefail
probe=$1
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is missing"; exit 77; }
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

failures=0
for row in "1024x768x24 1" "1366x768x16 1.75" "1366x768x24 1.25" "1920x1080x24 1.5"; do
    read -r screen scale <<<"$row"
    work=$(mktemp -d)
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    got=$(DISPLAY=:$(head -n1 "$work/display") QT_SCALE_FACTOR=$scale "$probe" 2>/dev/null)
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
    if [ "$got" = "$screen" ]; then
        echo "ok: $screen at scale $scale"
    else
        echo "FAIL: $screen at scale $scale reads as '$got'"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ]
