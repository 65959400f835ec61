#!/usr/bin/env bash
# Sets everything up (packages, build) and starts Vernoa.
# With no display it starts Vernoa on a virtual X display (Xvfb) and says so.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build
. "$here/common.sh"

"$here/setup.sh"
exe=$build/src/app/vernoa

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
    display=:$(head -n1 "$fdfile")
    rm -f "$fdfile"
    helpers=("$xvfb")
    trap 'kill "${helpers[@]}" 2>/dev/null || true' EXIT
    export DISPLAY=$display
    echo "run: no display found; Vernoa runs on the virtual X display $DISPLAY (Xvfb, 1024x768x24)."
    echo "run: see it with e.g. 'DISPLAY=$DISPLAY import -window root shot.png'; stop it with Ctrl+C."
    # A window manager gives the window its title bar, as on a desktop.
    if command -v openbox >/dev/null; then
        openbox >/dev/null 2>&1 &
        helpers+=("$!")
    fi
    # A session bus of its own, so nothing talks to a stray one.
    status=0
    "${as_user[@]}" dbus-run-session -- "$exe" || status=$?
    exit "$status"
fi

exec "${as_user[@]}" "$exe"
