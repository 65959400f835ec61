#!/usr/bin/env bash
# The Windows package (scripts/windows_package.sh) run under Wine as a Japanese Windows user
# would: code page 932, a private Xvfb screen of 1152 × 864 with a notification area (trayer,
# where Wine docks its tray icons).
#   1. The first run in an empty folder shows the window and makes the 81 × 33 WallPaper.bmp;
#      the end of the Windows session (wineboot --end-session) ends it without a question and
#      Vernoa.ini holds the 21 keys in four sections, every line ending in CRLF.
#   2. With ChangeOnRun=1 the start writes WallPaper.bmp at the screen's size and makes it the
#      desktop wallpaper (HKCU\Control Panel\Desktop, Wallpaper); the icon's double click opens
#      the window, Ctrl+F12 pressed on the X display changes the wallpaper, a right click on the
#      icon changes it again, a left click turns timed changes on.
#   3. A Shift_JIS Vernoa.ini naming a folder with a Japanese name is read (its pictures are
#      listed) and written back as it was, the folder's separators apart.
#   4. With two monitors (Xorg's dummy driver; Wine lists both, the other one left of the
#      primary at -800,0) a change writes each monitor's canvas and the spanned one, and as Wine
#      has no per-monitor wallpaper object, the desktop's wallpaper is the spanned canvas shown
#      spanned (WallpaperStyle 22).
# Usage: windows_program_live.sh <the package's Vernoa folder> [folder for screenshots]
set -uo pipefail
package=$(realpath "$1")
shots=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
. "$here/desktop_lib.sh"
need Xvfb trayer wine wineboot wineserver winepath xdotool xwininfo xwd convert identify \
    localedef iconv cmp compare
[ -f "$package/vernoa.exe" ] || { echo "FAIL: no vernoa.exe in $package"; exit 1; }
[ -z "$shots" ] || mkdir -p "$shots"

wine_cleanup() {
    wineserver -k >/dev/null 2>&1
    cleanup
}
trap wine_cleanup EXIT

# Wine as on Japanese Windows: LC_ALL=ja_JP.UTF-8 makes it use code page 932, and the glibc
# locale (compiled here, not installed) lets it take the Unix file names as UTF-8.
mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" || { echo "FAIL: localedef"; exit 1; }
export LOCPATH=$work/locale WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ja_JP.UTF-8 2>/dev/null

start_xvfb 1152x864x24
trayer --SetDockType true --expand false --widthtype pixel --width 200 >/dev/null 2>&1 &
pids+=($!)
wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix"; exit 1; }
# A server that stays between the programs, with Wine's own helpers started apart from them.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

winpath() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
visible() { xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null 2>&1; }
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
centre_of() { convert "$1" -format '%[pixel:p{576,432}]' info: 2>/dev/null; }
screenshot() { [ -z "$shots" ] || xwd -root -silent | convert xwd:- "$shots/$1"; }
ini_value() { grep -a "^$2=" "$1" | head -n1 | cut -d= -f2- | tr -d '\r'; }
set_ini() { # set_ini FILE KEY VALUE: a line of the program's own CRLF file
    sed -i "s|^$2=.*\$|$2=$3\r|" "$1"
}
# The first window docked in trayer's panel: Wine's tray icon. Prints "x y" of its centre.
icon_geometry() {
    xwininfo -root -tree | awk '
        function indent(line) { match(line, /^ */); return RLENGTH }
        /"panel"/ { depth = indent($0); inpanel = 1; next }
        inpanel && /0x[0-9a-f]+ / && indent($0) <= depth { exit }
        inpanel { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) {
            split($i, s, "[x+]"); split($(i + 1), a, "+")
            if (s[1] > 4 && s[2] > 4) { print a[2] + int(s[1] / 2), a[3] + int(s[2] / 2); exit } } }'
}
icon_present() { [ -n "$(icon_geometry)" ]; }

start_vernoa() { # start_vernoa FOLDER [LOG]: runs FOLDER/vernoa.exe; its pid in $vernoa
    (cd "$1" && exec wine "$1/vernoa.exe") >>"${2:-$work/log}" 2>&1 &
    vernoa=$!
    pids+=("$vernoa")
}
running() { kill -0 "$vernoa" 2>/dev/null; }
end_session() {
    wineboot --end-session >>"$work/log" 2>&1
    wait_for 30 bash -c "! kill -0 $vernoa 2>/dev/null"
}
crlf_lines() { # every line ends in CRLF, and there is no bare LF or CR
    [ -s "$1" ] && [ "$(tr -cd '\n' <"$1" | wc -c)" -eq "$(grep -c $'\r$' "$1")" ] &&
        [ "$(tr -cd '\r' <"$1" | wc -c)" -eq "$(tr -cd '\n' <"$1" | wc -c)" ]
}

# --- 1. The first run in an empty folder.
first=$work/first
cp -r "$package" "$first"
# Wine's trace of file calls shows which of Qt's translations the program reads (Wine passes
# no QT_ variable on to a Windows program, and a GUI program's own output goes nowhere).
WINEDEBUG=-all,trace+file start_vernoa "$first" "$work/file-trace"
check "the first run shows the window" wait_for 90 visible
check "the first run makes WallPaper.bmp of 81 x 33" wait_for 10 \
    bash -c "[ \"\$(identify -format '%wx%h' '$first/WallPaper.bmp' 2>/dev/null)\" = 81x33 ]"
check "no Vernoa.ini before the end" test ! -e "$first/Vernoa.ini"
check "Qt's own dialogs take their Japanese from the package's translations folder" \
    grep -aqE 'CreateFileW L".*\\\\translations\\\\qtbase_ja\.qm" GENERIC_READ' "$work/file-trace"
sleep 2
screenshot first-run.png
check "the end of the session ends the program" end_session
check "Vernoa.ini is written at the end" test -s "$first/Vernoa.ini"
check "every line of Vernoa.ini ends in CRLF" crlf_lines "$first/Vernoa.ini"
check "Vernoa.ini holds 21 keys" test "$(grep -ac '^[A-Za-z]*=' "$first/Vernoa.ini")" -eq 21
check "in the sections Main, Auto, Position, HotKey" test \
    "$(grep -a '^\[' "$first/Vernoa.ini" | tr -d '\r' | tr '\n' ' ')" = "[Main] [Auto] [Position] [HotKey] "
check "the default colour is the desktop colour" \
    test "$(ini_value "$first/Vernoa.ini" BackColor)" = -2147483647

# --- 2. A change at start-up, the hotkey and the icon's clicks.
second=$work/second
cp -r "$package" "$second"
mkdir -p "$second/pics"
convert -size 64x48 xc:'#ff0000' "$second/pics/a.bmp"
convert -size 64x48 xc:'#0000ff' "$second/pics/b.bmp"
cp "$first/Vernoa.ini" "$second/Vernoa.ini"
set_ini "$second/Vernoa.ini" WallDir "$(winpath "$second/pics" | sed 's/\\/\\\\/g')"
set_ini "$second/Vernoa.ini" ChangeOnRun 1
set_ini "$second/Vernoa.ini" Align 1
set_ini "$second/Vernoa.ini" Enabled 1
start_vernoa "$second"
check "ChangeOnRun writes WallPaper.bmp at the screen's size" wait_for 90 \
    bash -c "[ \"\$(identify -format '%wx%h' '$second/WallPaper.bmp' 2>/dev/null)\" = 1152x864 ]"
check "the first picture is on it" wait_for 10 \
    bash -c "[ \"\$(convert '$second/WallPaper.bmp' -format '%[pixel:p{576,432}]' info:)\" = 'srgb(255,0,0)' ]"
wallpaper_setting() {
    wine reg query 'HKCU\Control Panel\Desktop' /v Wallpaper 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Wallpaper *REG_SZ *//p'
}
expected=$(winpath "$second/WallPaper.bmp")
names_wallpaper() {
    [ "$(wallpaper_setting | tr '[:upper:]' '[:lower:]')" = \
        "$(printf '%s' "$expected" | tr '[:upper:]' '[:lower:]')" ]
}
check "the desktop's wallpaper setting names WallPaper.bmp" wait_for 20 names_wallpaper
check "the second run keeps the window hidden" bash -c '! xdotool search --onlyvisible --name "^ヴェルノア$" >/dev/null 2>&1'
check "the icon appears in the notification area" wait_for 30 icon_present
read -r ix iy <<<"$(icon_geometry)"
[ -n "${ix:-}" ] && [ -n "$shots" ] &&
    xwd -root -silent | convert xwd:- -crop "240x60+$((ix - 120 < 0 ? 0 : ix - 120))+$((iy - 30 < 0 ? 0 : iy - 30))" +repage "$shots/tray-icon.png"

xdotool mousemove "${ix:-0}" "${iy:-0}" click --repeat 2 --delay 80 1
check "a double click on the icon opens the window" wait_for 15 visible
window=$(xdotool search --onlyvisible --name '^ヴェルノア$' 2>/dev/null | head -n1)
xdotool windowfocus --sync "${window:-0}" 2>/dev/null
sleep 1
screenshot window-second-run.png
xdotool key ctrl+F12
blue() { [ "$(centre_of "$second/WallPaper.bmp")" = "srgb(0,0,255)" ]; }
red() { [ "$(centre_of "$second/WallPaper.bmp")" = "srgb(255,0,0)" ]; }
check "Ctrl+F12 changes the wallpaper" wait_for 15 blue
xdotool mousemove "${ix:-0}" "${iy:-0}" click 3
check "a right click on the icon changes the wallpaper" wait_for 15 red
xdotool mousemove "${ix:-0}" "${iy:-0}" click 1
sleep 2
check "the end of the session ends the program" end_session
check "a left click turned timed changes on" test "$(ini_value "$second/Vernoa.ini" EnableTimer)" = 1
check "the double click left them as they were before" \
    test "$(ini_value "$second/Vernoa.ini" Enabled)" = 1
check "every line still ends in CRLF" crlf_lines "$second/Vernoa.ini"

# --- 3. A Shift_JIS settings file naming a Japanese folder.
third=$work/third
cp -r "$package" "$third"
mkdir -p "$third/壁紙"
convert -size 64x48 xc:'#00ff00' "$third/壁紙/一.bmp"
convert -size 64x48 xc:'#ffff00' "$third/壁紙/二.bmp"
cp "$first/Vernoa.ini" "$third/Vernoa.ini"
set_ini "$third/Vernoa.ini" WallDir "$(winpath "$third/壁紙" | sed 's/\\/\\\\/g')"
set_ini "$third/Vernoa.ini" NowWallPaper 1
set_ini "$third/Vernoa.ini" Align 1
iconv -f UTF-8 -t CP932 "$third/Vernoa.ini" >"$work/sjis.ini" && mv "$work/sjis.ini" "$third/Vernoa.ini"
cp "$third/Vernoa.ini" "$work/sjis-before.ini"
shift_jis_folder() { LC_ALL=C grep -aq "$(printf '\x95\xc7\x8e\x86')" "$1"; } # 壁紙
check "the settings file is Shift_JIS" shift_jis_folder "$third/Vernoa.ini"
start_vernoa "$third"
check "the program starts with it" wait_for 90 icon_present
sleep 2
check "the end of the session ends the program" end_session
# The folder comes back with Qt's separators ('/'); every other byte is compared as it was.
same_but_separators() {
    cmp <(LC_ALL=C sed '/^WallDir=/ s|\\|/|g' "$1") <(LC_ALL=C sed '/^WallDir=/ s|\\|/|g' "$2")
}
check "the Shift_JIS file is written back byte for byte" \
    same_but_separators "$work/sjis-before.ini" "$third/Vernoa.ini"

# --- 4. Two monitors: the primary DUMMY0 1280 x 720, DUMMY1 800 x 600 on its left.
desktop_value() { # desktop_value NAME: a REG_SZ value under HKCU\Control Panel\Desktop
    wine reg query 'HKCU\Control Panel\Desktop' /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_SZ *//p"
}
same_file_name() {
    [ "$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]')" = \
        "$(printf '%s' "$2" | tr '[:upper:]' '[:lower:]')" ]
}
if [ ! -x /usr/lib/xorg/Xorg ] || [ ! -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
    echo "SKIP: two monitors: Xorg's dummy driver is missing (packages xserver-xorg-core," \
        "xserver-xorg-video-dummy)"
else
    wineserver -k >/dev/null 2>&1
    wineserver -w
    start_xorg_dummy
    check "the X server has two monitors" two_dummy_monitors
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1
    fourth=$work/fourth
    cp -r "$package" "$fourth"
    mkdir -p "$fourth/pics"
    convert -size 64x48 xc:'#ff0000' "$fourth/pics/a.bmp"
    cp "$first/Vernoa.ini" "$fourth/Vernoa.ini"
    set_ini "$fourth/Vernoa.ini" WallDir "$(winpath "$fourth/pics" | sed 's/\\/\\\\/g')"
    set_ini "$fourth/Vernoa.ini" ChangeOnRun 1
    set_ini "$fourth/Vernoa.ini" Align 1
    set_ini "$fourth/Vernoa.ini" BackColor 65280
    # Windows names the other monitor \\.\DISPLAY2.
    other=$fourth/WallPaper@DISPLAY2.bmp
    spanned=$fourth/WallPaper-spanned.bmp
    start_vernoa "$fourth"
    check "the primary's canvas WallPaper.bmp is 1280 x 720" wait_for 90 \
        bash -c "[ \"\$(identify -format '%wx%h' '$fourth/WallPaper.bmp' 2>/dev/null)\" = 1280x720 ]"
    check "the other monitor's canvas is 800 x 600" wait_for 10 \
        bash -c "[ \"\$(identify -format '%wx%h' '$other' 2>/dev/null)\" = 800x600 ]"
    check "the spanned canvas covers the desk, 2080 x 720" wait_for 10 \
        bash -c "[ \"\$(identify -format '%wx%h' '$spanned' 2>/dev/null)\" = 2080x720 ]"
    names_spanned() { same_file_name "$(desktop_value Wallpaper)" "$(winpath "$spanned")"; }
    check "the desktop's wallpaper is the spanned canvas" wait_for 20 names_spanned
    check "shown spanned (WallpaperStyle 22)" test "$(desktop_value WallpaperStyle)" = 22
    check "untiled (TileWallpaper 0)" test "$(desktop_value TileWallpaper)" = 0
    # The desk's left edge is the other monitor's: its part of the spanned canvas is its canvas.
    part_is() { # part_is GEOMETRY CANVAS
        convert "$spanned" -crop "$1" +repage "$work/part.bmp" && same_pixels "$work/part.bmp" "$2"
    }
    check "the spanned canvas holds the other monitor's canvas at the left" \
        part_is 800x600+0+0 "$other"
    check "and the primary's canvas right of it" part_is 1280x720+800+0 "$fourth/WallPaper.bmp"
    check "the end of the session ends the program" end_session
fi

finish
