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
as_tester=()
if [ "$(id -u)" -eq 0 ]; then
    ordinary_user
    as_tester=(runuser -u "$tester" --)
    chmod 711 "$work"
fi
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
home=$work/sway
mkdir -p "$home/runtime" "$home/.config/sway"
chmod 700 "$home/runtime"
cat >"$home/.config/sway/config" <<CONFIG
output HEADLESS-1 resolution 1280x720 position 0 0
output HEADLESS-2 resolution 1600x1200 position 1280 0 scale 2
CONFIG
cp "$probe" "$home/probe"
[ ${#as_tester[@]} -gt 0 ] && chown -R "$tester" "$home"

session=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config"
         XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8)
"${as_tester[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$home/.config/sway/config" \
    >>"$work/log" 2>&1 &
pids+=($!)
wait_for 15 test -S "$home/runtime/wayland-1" || { echo "FAIL: sway did not start"; cat "$work/log"; exit 1; }
probe_says() {
    "${as_tester[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland \
        "$home/probe" "$@" 2>>"$work/log"
}
both() { [ "$(probe_says --monitors | wc -l)" = 2 ]; }
wait_for 10 both # sway configures the second output a moment after it starts
listed=$(probe_says --monitors)
check "both outputs, in physical pixels, side by side ($(echo $listed))" test "$listed" = \
    "$(printf 'HEADLESS-1 1280x720+0+0 1 primary\nHEADLESS-2 1600x1200+1280+0 2')"
check "the primary's mode is the first output's" test "$(probe_says)" = 1280x720x32
finish
