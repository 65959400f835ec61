#!/usr/bin/env bash
# The display query on Wayland: sway, headless, with two outputs side by side, the second at
# scale 2. Qt gives the second screen in logical pixels (800 x 600 at 1280,0); the monitors are
# listed in physical pixels, the second 1600 x 1200 right beside the first.
# sway refuses to run as root: as root, it runs as an ordinary user of the test's own.
# Usage: display_wayland_live.sh <path to display_query_probe>
set -uo pipefail
probe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need sway
sway_home
cat >"$home/.config/sway/config" <<CONFIG
output HEADLESS-1 resolution 1280x720 position 0 0
output HEADLESS-2 resolution 1600x1200 position 1280 0 scale 2
CONFIG
cp "$probe" "$home/probe"
[ ${#as_tester[@]} -gt 0 ] && chown -R "$tester" "$home"

start_sway 2 || { echo "FAIL: sway did not start"; cat "$work/sway.log"; exit 1; }
probe_says() { in_session "$home/probe" "$@" 2>>"$work/log"; }
both() { [ "$(probe_says --monitors | wc -l)" = 2 ]; }
wait_for 10 both # sway configures the second output a moment after it starts
listed=$(probe_says --monitors)
check "both outputs, in physical pixels, side by side ($(echo $listed))" test "$listed" = \
    "$(printf 'HEADLESS-1 1280x720+0+0 1 primary\nHEADLESS-2 1600x1200+1280+0 2')"
check "the primary's mode is the first output's" test "$(probe_says)" = 1280x720x32
finish
