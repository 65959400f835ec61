#!/usr/bin/env bash
# GNOME Shell 43, the real shell on Wayland, headless, with two virtual monitors side by side
# (1024x768, the primary, and 800x600 right of it): the desk's one picture, the spanned canvas
# with the picture option "spanned", shows on each monitor its own part pixel for pixel in the
# shell's screenshot; the files of one monitor put the primary's canvas back, zoomed. Then the
# program on Qt's Wayland platform: a change composes the spanned canvas from a red picture of
# 100 x 50 centred on green on each monitor, and the shell shows it.
# As root, the shell runs as an ordinary user in a namespace of its own (desktop_lib.sh,
# gnome_namespace).
# Usage: gnome_monitors_live.sh <path to vernoa> <path to wallpaper_probe>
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
require compare imagemagick
require identify imagemagick

gnome_session
gsettings set org.gnome.desktop.notifications show-banners false
gsettings set org.gnome.desktop.interface enable-animations false

start_gnome_shell --virtual-monitor 1024x768 --virtual-monitor 800x600
monitors() { shell_eval 'Main.layoutManager.monitors.map(m => `${m.x},${m.y},${m.width}x${m.height}`).join(" ")'; }
check "the shell has the two monitors side by side" \
    test "$(monitors)" = "(true, '\"0,0,1024x768 1024,0,800x600\"')"

# The canvases as a change with these two monitors writes them.
canvases=$work/canvases
mkdir -p "$canvases"
convert -size 1024x768 gradient:red-blue -type TrueColor BMP3:"$canvases/WallPaper.bmp"
convert -size 800x600 gradient:lime-maroon -type TrueColor BMP3:"$canvases/WallPaper@Meta-1.bmp"
convert -size 1824x768 xc:'#204060' "$canvases/WallPaper.bmp" -geometry +0+0 -composite \
    "$canvases/WallPaper@Meta-1.bmp" -geometry +1024+0 -composite \
    -type TrueColor BMP3:"$canvases/WallPaper-spanned.bmp"

# part_shows <WxH+X+Y of the shot> <picture> <WxH+X+Y of the picture>
part_shows() {
    convert "$work/shot.png" -crop "$1" +repage "$work/shot-part.png" &&
        convert "$2" -crop "$3" +repage "$work/picture-part.png" &&
        same_pixels "$work/shot-part.png" "$work/picture-part.png"
}
# Below the top bar, which the shell draws on the primary monitor only.
spanned_shown() {
    shell_shot && part_shows 1024x736+0+32 "$canvases/WallPaper-spanned.bmp" 1024x736+0+32 &&
        part_shows 800x600+1024+0 "$canvases/WallPaper-spanned.bmp" 800x600+1024+0
}
check "the probe sets the canvases of both monitors" "$probe" gnome \
    --monitor "Meta-0:0,0,1024x768:$canvases/WallPaper.bmp" \
    --monitor "Meta-1:1024,0,800x600:$canvases/WallPaper@Meta-1.bmp" \
    --spanned "$canvases/WallPaper-spanned.bmp"
if wait_for 10 spanned_shown; then
    echo "ok: each monitor shows its own part of the spanned canvas pixel for pixel"
else
    echo "FAIL: each monitor shows its own part of the spanned canvas ($(cat "$work/differ" 2>/dev/null) pixels differ)"
    failures=$((failures + 1))
fi
check "the second monitor shows its own canvas" \
    part_shows 800x600+1024+0 "$canvases/WallPaper@Meta-1.bmp" 800x600+0+0
if [ -n "${LIVE_KEEP_SCREENS:-}" ] && [ -e "$work/shot.png" ]; then
    cp "$work/shot.png" "$LIVE_KEEP_SCREENS/gnome_monitors_live-$(date +%s%N).png"
fi
check "the picture option is spanned" \
    test "$(gsettings get org.gnome.desktop.background picture-options)" = "'spanned'"

primary_shown() {
    shell_shot && part_shows 1024x736+0+32 "$canvases/WallPaper.bmp" 1024x736+0+32
}
check "the probe sets the canvas of one monitor" "$probe" gnome \
    --monitor "Meta-0:0,0,1024x768:$canvases/WallPaper.bmp"
check "the primary monitor shows its canvas pixel for pixel" wait_for 10 primary_shown
check "the picture option is zoom" \
    test "$(gsettings get org.gnome.desktop.background picture-options)" = "'zoom'"

# The program: its canvases in its own folder, the spanned one made from them.
export WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland
folder=$work/program
mkdir -p "$folder"
cp "$exe" "$folder/vernoa"
red_on_green
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
composed() { [ "$(size_of "$folder/WallPaper-spanned.bmp")" = 1824x768 ]; }
check "the program starts with a change" start
check "it composes the spanned canvas at the desk's size" wait_for 10 composed
check "and WallPaper.bmp at the primary monitor's" test "$(size_of "$folder/WallPaper.bmp")" = 1024x768
# The program's window shows (there is no tray here): minimised, the desk is the wallpaper alone.
minimised() {
    shell_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() == "ヴェルノア").map(w => { w.minimize(); return w.minimized; }).join()' |
        grep -qx "(true, '\"true\"')"
}
check "the program's window is minimised" wait_for 10 minimised
program_shown() {
    shell_shot && part_shows 1024x736+0+32 "$folder/WallPaper-spanned.bmp" 1024x736+0+32 &&
        part_shows 800x600+1024+0 "$folder/WallPaper-spanned.bmp" 800x600+1024+0
}
if wait_for 10 program_shown; then
    echo "ok: each monitor shows its part of the program's spanned canvas pixel for pixel"
else
    echo "FAIL: each monitor shows its part of the program's spanned canvas ($(cat "$work/differ" 2>/dev/null) pixels differ)"
    failures=$((failures + 1))
fi
red_box() { convert "$work/shot.png" -crop "$1" +repage -fill black +opaque red -format '%@' info: 2>/dev/null; }
check "the picture is 100 x 50, centred, on the primary monitor" \
    test "$(red_box 1024x768+0+0)" = 100x50+462+359
check "the picture is 100 x 50, centred, on the other monitor" \
    test "$(red_box 800x600+1024+0)" = 100x50+350+275
check "no failure is reported" no_failure
check "vernoa --quit is done" "$folder/vernoa" --quit
check "the program ends" wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"

show_log "GNOME Shell output" "$work/shell.log"
finish
