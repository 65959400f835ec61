#!/usr/bin/env bash
# GNOME Shell 43, the real shell on Wayland, headless, with a 1920x1080 virtual monitor (the
# primary) put at scale 2 through Mutter's display configuration and an 800x600 one at scale 1
# right of it, in GNOME's default layout, where positions and sizes are physical pixels. Qt
# reports the scaled monitor at 1920 x 1080 with a device pixel ratio of 2 there; the program
# takes the monitors from Mutter: each canvas has its monitor's own pixels, and the spanned
# canvas shows on each monitor pixel for pixel, a red picture of 100 x 50 centred at its own size
# on both. Then GNOME's logical layout (its fractional scaling): the spanned canvas at the
# logical desk's size times 2, which each monitor shows as its own canvas, pixel for pixel.
# As root, the shell runs as an ordinary user in a namespace of its own (desktop_lib.sh,
# gnome_namespace).
# Usage: gnome_scaled_live.sh <path to vernoa> <path to display_query_probe>
set -uo pipefail
exe=$1
probe=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${VERNOA_GNOME_INSIDE:-}" != 1 ]; then
    . "$here/live_lib.sh"
    . "$here/desktop_lib.sh"
    gnome_namespace "$0" "$exe" "$probe"
fi

# Inside: the ordinary user, the first process of a namespace of its own.
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
require gnome-shell gnome-shell
require gdbus libglib2.0-bin
require gsettings libglib2.0-bin
require convert imagemagick
require identify imagemagick
require compare imagemagick

gnome_session
gsettings set org.gnome.desktop.notifications show-banners false
gsettings set org.gnome.desktop.interface enable-animations false

start_gnome_shell --virtual-monitor 1920x1080 --virtual-monitor 800x600

display_config() {
    gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
        --object-path /org/gnome/Mutter/DisplayConfig --method "org.gnome.Mutter.DisplayConfig.$1" \
        "${@:2}"
}
serial=$(display_config GetCurrentState | sed -n 's/^(uint32 \([0-9]*\),.*/\1/p')
check "Mutter puts the first monitor at scale 2 (configuration $serial)" display_config \
    ApplyMonitorsConfig "$serial" 1 \
    "[(0, 0, 2.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})]), (1920, 0, 1.0, 0, false, [('Meta-1', '800x600@60.000', @a{sv} {})])]" \
    "@a{sv} {}"
monitors() { shell_eval 'Main.layoutManager.monitors.map(m => `${m.x},${m.y},${m.width}x${m.height}@${m.geometry_scale}`).join(" ")'; }
check "the shell has the scale-2 monitor and the other beside it" wait_for 10 \
    test "$(monitors)" = "(true, '\"0,0,1920x1080@2 1920,0,800x600@1\"')"
check "it is GNOME's default layout, in physical pixels" \
    bash -c "gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
        --object-path /org/gnome/Mutter/DisplayConfig \
        --method org.gnome.Mutter.DisplayConfig.GetCurrentState | grep -q \"'layout-mode': <uint32 2>\""

export WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland
check "the monitors are their modes' pixels where Mutter has them" \
    test "$("$probe" --monitors 2>/dev/null)" = "Meta-0 1920x1080+0+0 2 primary
Meta-1 800x600+1920+0 1"

folder=$work/program
mkdir -p "$folder"
cp "$exe" "$folder/vernoa"
red_on_green
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
composed() { [ "$(size_of "$folder/WallPaper-spanned.bmp")" = 2720x1080 ]; }
check "the program starts with a change" start
check "it composes the spanned canvas at the desk's pixels" wait_for 10 composed
check "WallPaper.bmp at the scaled monitor's own pixels" \
    test "$(size_of "$folder/WallPaper.bmp")" = 1920x1080
check "and the other monitor's at its own" test "$(size_of "$folder/WallPaper@Meta-1.bmp")" = 800x600
minimised() {
    shell_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() == "ヴェルノア").map(w => { w.minimize(); return w.minimized; }).join()' |
        grep -qx "(true, '\"true\"')"
}
check "the program's window is minimised" wait_for 10 minimised

# The shell's screenshot has one pixel for each physical pixel in this layout.
part_shows() {
    convert "$work/shot.png" -crop "$1" +repage "$work/shot-part.png" &&
        convert "$folder/WallPaper-spanned.bmp" -crop "$1" +repage "$work/picture-part.png" &&
        same_pixels "$work/shot-part.png" "$work/picture-part.png"
}
# Below the top bar, which the shell draws on the primary monitor only.
program_shown() {
    shell_shot && [ "$(size_of "$work/shot.png")" = 2720x1080 ] &&
        part_shows 1920x960+0+120 && part_shows 800x600+1920+0
}
if wait_for 10 program_shown; then
    echo "ok: each monitor shows its part of the spanned canvas pixel for pixel"
else
    echo "FAIL: each monitor shows its part of the spanned canvas ($(cat "$work/differ" 2>/dev/null) pixels differ; shot $(size_of "$work/shot.png"))"
    failures=$((failures + 1))
fi
if [ -n "${LIVE_KEEP_SCREENS:-}" ] && [ -e "$work/shot.png" ]; then
    cp "$work/shot.png" "$LIVE_KEEP_SCREENS/gnome_scaled_live-$(date +%s%N).png"
fi
shown_box() { convert "$work/shot.png" -crop "$1" +repage -fill black +opaque red -format '%@' info: 2>/dev/null; }
check "the picture is 100 x 50, centred, on the scaled monitor" \
    test "$(shown_box 1920x1080+0+0)" = 100x50+910+515
check "the picture is 100 x 50, centred, on the other monitor" \
    test "$(shown_box 800x600+1920+0)" = 100x50+350+275

# GNOME's logical layout (the fractional scaling of GNOME's settings): positions in logical
# pixels, and one picture over the desk stretched over the logical desk, 1760 x 600 here. The
# spanned canvas is that at scale 2: the scaled monitor shows its part pixel for pixel, the other
# its part, twice its size, reduced to its own canvas again. The program composes for the new
# layout by itself.
gsettings set org.gnome.mutter experimental-features "['scale-monitor-framebuffer']"
logical_mode() { display_config GetCurrentState | grep -q "'supports-changing-layout-mode': <true>"; }
check "Mutter offers the logical layout" wait_for 10 logical_mode
serial=$(display_config GetCurrentState | sed -n 's/^(uint32 \([0-9]*\),.*/\1/p')
check "Mutter takes the logical layout, the first monitor at scale 2" display_config \
    ApplyMonitorsConfig "$serial" 1 \
    "[(0, 0, 2.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})]), (960, 0, 1.0, 0, false, [('Meta-1', '800x600@60.000', @a{sv} {})])]" \
    "{'layout-mode': <uint32 1>}"
check "the shell has the monitors at their logical sizes" wait_for 10 \
    test "$(monitors)" = "(true, '\"0,0,960x540@2 960,0,800x600@1\"')"
recomposed() { [ "$(size_of "$folder/WallPaper-spanned.bmp")" = 3520x1200 ]; }
check "the program composes the spanned canvas for the logical desk at scale 2" wait_for 15 recomposed
check "WallPaper.bmp stays at the scaled monitor's own pixels" \
    test "$(size_of "$folder/WallPaper.bmp")" = 1920x1080
check "and the other monitor's at its own" test "$(size_of "$folder/WallPaper@Meta-1.bmp")" = 800x600
# The shell draws an area at the largest scale of the monitors it covers: each monitor's own
# area at its own pixels.
area_shot() {
    rm -f "$work/area.png"
    gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
        --method org.gnome.Shell.Screenshot.ScreenshotArea "$@" false "$work/area.png" >/dev/null 2>&1
}
area_shows() { # area_shows <x y w h of the area> <WxH+X+Y of the shot and the canvas> <canvas>
    area_shot $1 && convert "$work/area.png" -crop "$2" +repage "$work/shot-part.png" &&
        convert "$3" -crop "$2" +repage "$work/picture-part.png" &&
        same_pixels "$work/shot-part.png" "$work/picture-part.png"
}
# Below the top bar on the scaled monitor.
check "the scaled monitor shows its canvas pixel for pixel" \
    wait_for 10 area_shows "0 0 960 540" 1920x960+0+120 "$folder/WallPaper.bmp"
check "the other monitor shows its own canvas pixel for pixel" \
    wait_for 10 area_shows "960 0 800 600" 800x600+0+0 "$folder/WallPaper@Meta-1.bmp"
check "the picture is 100 x 50, centred, there" \
    test "$(convert "$work/area.png" -fill black +opaque red -format '%@' info: 2>/dev/null)" = 100x50+350+275
if [ -n "${LIVE_KEEP_SCREENS:-}" ] && [ -e "$work/area.png" ]; then
    cp "$work/area.png" "$LIVE_KEEP_SCREENS/gnome_scaled_live-logical-$(date +%s%N).png"
fi

check "no failure is reported" no_failure
check "vernoa --quit is done" "$folder/vernoa" --quit
check "the program ends" wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"

show_log "GNOME Shell output" "$work/shell.log"
finish
