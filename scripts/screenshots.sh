#!/usr/bin/env bash
# Makes the screenshots of the README and the AppStream data from the real program:
#   docs/screenshots/linux-window.png     the window on a bare X11 desktop (Xvfb, openbox)
#   docs/screenshots/linux-tray.png       the tray icon with its tooltip (trayer, XEmbed)
#   docs/screenshots/windows-window.png   the Windows package under Wine, code page 932
#   docs/screenshots/windows-tray.png     its icon with its tooltip in Wine's taskbar
# Each run makes them anew from the program as it is now: Vernoa is built (the `dev` preset for
# Linux, scripts/windows_package.sh for Windows), started on a private X display with a
# hand-written Vernoa.ini and three generated landscapes in a picture folder, and photographed
# once it has composed the first of them. The PNGs are shrunk losslessly with optipng.
#
# Usage: scripts/screenshots.sh [linux] [windows]    (both when neither is named)
# Needs no root and no display; the packages are in scripts/packages.txt (scripts/setup.sh
# installs them). Takes a minute or two once the builds are up to date.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
# shellcheck source=scripts/common.sh
. "$here/common.sh"

say() { printf 'screenshots: %s\n' "$*"; }
fail() {
    say "$*" >&2
    exit 1
}

# Through sudo, everything runs as the user behind it: nothing here needs root.
if [ ${#as_user[@]} -gt 0 ]; then
    exec "${as_user[@]}" "$0" "$@"
fi

out=$top/docs/screenshots
platforms=("$@")
[ ${#platforms[@]} -gt 0 ] || platforms=(linux windows)
for p in "${platforms[@]}"; do
    case $p in
    linux | windows) ;;
    *) fail "usage: scripts/screenshots.sh [linux] [windows]" ;;
    esac
done
tools=(Xvfb xdotool xwininfo xprop xwd convert compare identify optipng)
for p in "${platforms[@]}"; do
    case $p in
    linux) tools+=(cmake openbox trayer) ;;
    windows) tools+=(wine wineboot wineserver winepath localedef iconv) ;;
    esac
done
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || fail "missing: $tool (scripts/setup.sh installs the packages)"
done

# shot_fail MESSAGE: a photographing step failed; the message, and what the program wrote.
shot_fail() {
    say "$*" >&2
    if [ -s "$work/log" ]; then
        echo "--- program output" >&2
        cat "$work/log" >&2
    fi
    exit 1
}

# landscapes DIR: three generated pictures, flat landscapes at 1600 × 1000, named as a person
# names their wallpapers; the first (in name order) is the evening mountains.
landscapes() {
    mkdir -p "$1"
    convert -size 1600x1000 gradient:'#2b3a67-#f7a072' \
        -fill '#ffe7b3' -draw 'circle 1080,560 1080,640' \
        -fill '#6b4e71' -draw 'polygon 0,620 180,470 330,560 520,400 700,540 860,450 1040,600 1240,430 1420,540 1600,470 1600,1000 0,1000' \
        -fill '#3f3356' -draw 'polygon 0,700 240,590 420,680 640,560 880,690 1100,600 1320,700 1600,610 1600,1000 0,1000' \
        -fill '#231d33' -draw 'polygon 0,800 300,720 560,790 820,730 1120,800 1400,740 1600,780 1600,1000 0,1000' \
        -blur 0x1.5 "$1/夕焼けの山.jpg" &&
        convert -size 1600x1000 gradient:'#5fa8d3-#e8f4f8' \
            \( -size 1600x400 gradient:'#3c8dbc-#1b4965' \) -geometry +0+600 -composite \
            -fill '#fffbe6' -draw 'circle 420,300 420,370' \
            -fill '#2d6a4f' -draw 'polygon 900,600 1000,540 1080,520 1180,560 1260,600' \
            -fill '#40916c' -draw 'polygon 1180,600 1300,500 1380,470 1470,520 1600,560 1600,600' \
            -fill white -draw 'ellipse 1200,200 120,28 0,360' -draw 'ellipse 1290,185 90,34 0,360' \
            -draw 'ellipse 300,140 100,22 0,360' \
            -blur 0x1.2 "$1/海と島.jpg" &&
        convert -size 1600x1000 gradient:'#a8dadc-#f1faee' \
            -fill '#95d5b2' -draw "path 'M 0,620 Q 400,480 800,600 T 1600,560 L 1600,1000 L 0,1000 Z'" \
            -fill '#52b788' -draw "path 'M 0,760 Q 500,620 1000,740 T 1600,700 L 1600,1000 L 0,1000 Z'" \
            -fill '#2d6a4f' -draw "path 'M 0,900 Q 600,780 1200,880 T 1600,860 L 1600,1000 L 0,1000 Z'" \
            -fill '#1b4332' -draw 'polygon 300,760 330,640 360,760' \
            -draw 'polygon 360,770 395,620 430,770' -draw 'polygon 1300,720 1330,610 1360,720' \
            -blur 0x1.2 "$1/緑の丘.jpg"
}

# settings NEWLINE FOLDER: a Vernoa.ini as a user has it after a while: the picture folder, the
# first picture at the start, enlarged keeping its proportions, changes every 30 minutes, the
# hotkey Ctrl+F12 on.
settings() {
    printf '[Main]%sWallDir=%s%sNowWallPaper=-1%sChangeTimer=30%sChangeOnRun=1%sEnableTimer=1%s' \
        "$1" "$2" "$1" "$1" "$1" "$1" "$1"
    printf 'Align=3%sSaveAspect=1%s[HotKey]%sKey=F12%sCtrl=1%sEnabled=1%s' \
        "$1" "$1" "$1" "$1" "$1" "$1"
}

# shrink PNG: the smallest lossless encoding of the picture.
shrink() { optipng -quiet -o5 -strip all "$1"; }

# crop_screen GEOMETRY FILE: that part of the X screen, as a PNG.
crop_screen() { xwd -root -silent | convert xwd:- -crop "$1" +repage -type TrueColor "$2"; }

# hover X Y: the pointer comes onto the point from beside it, as a hand brings it there, so the
# window under it sees the pointer enter and arms its tooltip.
hover() {
    xdotool mousemove "$(($1 - 30))" "$(($2 - 30))"
    sleep 0.3
    xdotool mousemove "$(($1 - 1))" "$2"
    sleep 0.2
    xdotool mousemove "$1" "$2"
}

# tray_shot GEOMETRY X Y FILE: the part GEOMETRY of the screen once the pointer rests on the
# tray icon at X Y and its tooltip has appeared in that part. False when none appears.
tray_shot() {
    crop_screen "$1" "$work/before.png"
    tooltip_shown() {
        crop_screen "$1" "$work/after.png" &&
            [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)" != 0 ]
    }
    for _ in 1 2 3 4 5; do
        hover "$2" "$3"
        if wait_for 3 tooltip_shown "$1"; then
            # The tooltip fades in: the picture is taken once it is fully there.
            sleep 1
            crop_screen "$1" "$4"
            return 0
        fi
    done
    return 1
}

# The part of the screen the tray pictures show: the lower right corner of 1280 × 800, where the
# icon sits with its tooltip above it.
tray_part=360x90+920+710

# activate_by_title_bar WINDOW: a click on the middle of the window's title bar, and the pointer
# away from the window again.
activate_by_title_bar() {
    local x y width
    read -r x y width < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} END {print x, y, w}')
    xdotool mousemove "$((x + width / 2))" "$((y + 8))" click 1
    sleep 0.5
    xdotool mousemove 1279 0
}

# window_shot WINDOW LEFT RIGHT TOP BOTTOM FILE: the window with its frame, whose sides are LEFT,
# RIGHT, TOP and BOTTOM pixels wide around it.
window_shot() {
    local x y width height
    read -r x y width height < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    crop_screen "$((width + $2 + $3))x$((height + $4 + $5))+$((x - $2))+$((y - $4))" "$6"
}

# The Linux program on a bare X11 desktop of 1280 × 800: openbox for the title bars, trayer as
# a light panel along the bottom whose notification area holds the icon; Vernoa paints the root
# window itself.
linux_shots() {
    local exe=$top/build/src/app/vernoa
    say "building the Linux program"
    configure_preset dev "$top/build" || shot_fail "configuring build/ failed"
    cmake --build "$top/build" --target vernoa >"$work/build.log" 2>&1 ||
        { tail -n 30 "$work/build.log" >&2; shot_fail "building vernoa failed"; }

    start_xvfb 1280x800x24
    openbox >/dev/null 2>&1 &
    pids+=($!)
    trayer --SetDockType true --SetPartialStrut true --edge bottom --align right \
        --widthtype percent --width 100 --height 30 --transparent true --alpha 0 \
        --tint 0xdcdce4 --padding 8 >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 bash -c 'xwininfo -root -tree 2>/dev/null | grep -q "\"panel\""' ||
        shot_fail "trayer did not start"

    folder=$work/program
    mkdir -p "$folder" "$work/runtime"
    chmod 700 "$work/runtime"
    cp "$exe" "$folder/vernoa"
    landscapes "$work/pictures" || shot_fail "ImageMagick could not draw the pictures"

    # The folder tree of the window shows the file system from / down to the picture folder and
    # every folder beside those on the way. The program sees a /home of its own (a private mount
    # in a user namespace) holding one user with the Japanese desktop's picture folder, so the
    # tree shows what it shows on a user's machine instead of this run's temporary folders.
    local pics=/home/user/ピクチャ/壁紙 run=()
    if unshare --user --map-root-user --mount true 2>/dev/null; then
        run=(unshare --user --map-root-user --mount -- bash -c
            'mount -t tmpfs -o mode=755 home /home && mkdir -p "$1" && cp "$2"/* "$1"/ &&
             shift 2 && exec "$@"' - "$pics" "$work/pictures")
        export HOME=/home/user
    else
        say "no user namespaces here: the tree shows the temporary folder"
        pics=$work/pictures
        export HOME=$work/home
        mkdir -p "$HOME"
    fi
    export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    settings $'\n' "$pics" >"$folder/Vernoa.ini"

    # Started hidden, as after the first run: it changes the wallpaper and sits in the panel.
    "${run[@]}" "$folder/vernoa" >>"$work/log" 2>&1 &
    vernoa=$!
    pids+=($!)
    icon_geometry() { # "x y" of the icon's centre in trayer's panel
        xwininfo -root -tree | awk '/"panel"/ {inpanel=1; next}
            inpanel && /"ヴェルノア"/ { split($NF, a, "+"); split($(NF-1), s, "[x+]");
                                        print a[2] + int(s[1] / 2), a[3] + int(s[2] / 2); exit }'
    }
    wait_for 30 test -s "$folder/WallPaper.bmp" || shot_fail "no wallpaper was composed"
    icon_present() { [ -n "$(icon_geometry)" ]; }
    wait_for 20 icon_present || shot_fail "the icon did not appear in the panel"
    sleep 1
    local ix iy
    read -r ix iy <<<"$(icon_geometry)"
    tray_shot "$tray_part" "$ix" "$iy" "$out/linux-tray.png" ||
        shot_fail "the icon showed no tooltip"

    # The window, asked for as a user does from the command line.
    xdotool mousemove 1279 0
    "${run[@]}" "$folder/vernoa" --show >>"$work/log" 2>&1
    wait_for 10 xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null ||
        shot_fail "the window did not appear"
    local w
    w=$(xdotool search --onlyvisible --name '^ヴェルノア$' | head -n1)
    # The frame openbox drew around it: left, right, top, bottom.
    local extents
    wait_for 10 bash -c "xprop -id $w _NET_FRAME_EXTENTS | grep -q ' = '" ||
        shot_fail "openbox gave the window no frame"
    extents=$(xprop -id "$w" _NET_FRAME_EXTENTS | sed 's/.* = //; s/,//g')
    sleep 2
    # shellcheck disable=SC2086 # the four numbers
    window_shot "$w" $extents "$out/linux-window.png"

    kill -TERM "$vernoa"
    wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
}

# The Windows package under Wine as on Japanese Windows (code page 932, as
# tests/live/windows_program_live.sh runs it), in Wine's virtual desktop of 1280 × 800: Wine's
# own window frames, the wallpaper the program sets, and a taskbar whose notification area holds
# the icon.
windows_shots() {
    say "building the Windows package"
    "$here/windows_package.sh" "$work/package" >"$work/package.log" 2>&1 ||
        { tail -n 30 "$work/package.log" >&2; shot_fail "scripts/windows_package.sh failed"; }

    wine_cleanup() {
        wineserver -k >/dev/null 2>&1
        cleanup
    }
    trap wine_cleanup EXIT
    mkdir -p "$work/locale"
    localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" || shot_fail "localedef could not make ja_JP.UTF-8"
    export LOCPATH=$work/locale WINEPREFIX=$work/prefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export LC_ALL=ja_JP.UTF-8 2>/dev/null
    start_xvfb 1280x800x24
    wineboot -i >"$work/wineboot.log" 2>&1
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || shot_fail "wineboot made no prefix"
    # Every program of the prefix in one virtual desktop the size of the screen, as winecfg's
    # "emulate a virtual desktop" sets it: it has a taskbar with a notification area.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1
    # WORKAROUND(Wine): Debian's Wine does not load the Marlett font from its own folder
    # (/usr/share/wine/fonts, package fonts-wine), so the title bars' buttons show the letter
    # that stands for their symbol ("r" for ×). Windows keeps Marlett in its Fonts folder, and
    # from there Wine takes it.
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" ||
        shot_fail "no Marlett font (package fonts-wine)"
    wineserver -w
    wineserver -p

    # The program in a folder of its own on C:, its pictures in the user's Pictures folder.
    local program=$WINEPREFIX/drive_c/Vernoa profile pics
    cp -r "$work/package/Vernoa" "$program"
    profile=$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')
    pics=$(winepath -u "$profile" 2>/dev/null)/Pictures/壁紙
    landscapes "$pics" || shot_fail "ImageMagick could not draw the pictures"
    settings $'\r\n' "$profile\\Pictures\\壁紙" | iconv -f UTF-8 -t CP932 >"$program/Vernoa.ini" ||
        shot_fail "the settings cannot be written in code page 932"

    (cd "$program" && exec wine 'C:\Vernoa\vernoa.exe') >>"$work/log" 2>&1 &
    vernoa=$!
    pids+=($!)
    wait_for 90 test -s "$program/WallPaper.bmp" || shot_fail "no wallpaper was composed"
    # The taskbar: the desktop's child window along the bottom of the screen; its notification
    # area ends at its right edge.
    taskbar() {
        xwininfo -root -tree | awk '/"explorer.exe"/ {
            for (i = 1; i <= NF; i++) if ($i ~ /^1280x[0-9]+\+0\+[0-9]+$/) {
                split($i, s, "[x+]"); if (s[2] > 10 && s[2] < 60) { print s[2], s[4]; exit } } }'
    }
    local height y
    has_taskbar() { [ -n "$(taskbar)" ]; }
    wait_for 30 has_taskbar || shot_fail "Wine's desktop has no taskbar"
    read -r height y <<<"$(taskbar)"
    sleep 3
    tray_shot "$tray_part" $((1280 - height / 2 - 2)) $((y + height / 2)) \
        "$out/windows-tray.png" || shot_fail "the icon showed no tooltip"

    xdotool mousemove 1279 0
    (cd "$program" && wine 'C:\Vernoa\vernoa.exe' --show) >>"$work/log" 2>&1
    wait_for 30 xdotool search --onlyvisible --name '^ヴェルノア$' >/dev/null ||
        shot_fail "the window did not appear"
    local w
    w=$(xdotool search --onlyvisible --name '^ヴェルノア$' | head -n1)
    # Windows gives the focus to a window another program asked for only when the user acts on
    # it: a click on its title bar makes it the active window, with the active title bar.
    activate_by_title_bar "$w"
    sleep 2
    # Wine draws the frame inside the window's own X window.
    window_shot "$w" 0 0 0 0 "$out/windows-window.png"

    (cd "$program" && wine 'C:\Vernoa\vernoa.exe' --quit) >>"$work/log" 2>&1
    wait_for 30 bash -c "! kill -0 $vernoa 2>/dev/null" || say "vernoa.exe --quit did not end Vernoa"
}

mkdir -p "$out"
for p in "${platforms[@]}"; do
    (
        . "$top/tests/live/live_lib.sh"
        "${p}_shots"
    ) || fail "the $p screenshots failed"
done
for f in "$out"/*.png; do shrink "$f"; done
# The AppStream data gives each picture's size: kept in step with the pictures as they are now.
metainfo=$top/resources/io.github.vernoa.Vernoa.metainfo.xml
for f in "$out"/*.png; do
    name=$(basename "$f")
    read -r width height <<<"$(identify -format '%w %h' "$f")"
    sed -i -E "s#<image type=\"source\" width=\"[0-9]+\" height=\"[0-9]+\">(https://[^<]*/${name//./\\.})</image>#<image type=\"source\" width=\"$width\" height=\"$height\">\1</image>#" \
        "$metainfo"
done
say "made in $out:$(cd "$out" && for f in *.png; do printf ' %s (%s)' "$f" "$(du -h "$f" | cut -f1)"; done)"
