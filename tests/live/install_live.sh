#!/usr/bin/env bash
# Installing as a distribution would: `cmake --install` into a staging folder (DESTDIR) with
# the desktop entry and the AppStream data validated, its screenshots found in docs/screenshots at
# the sizes it gives, and the icon found in every size; then
# the Debian package built by CPack, its contents listed and its Depends checked.
# Usage: install_live.sh <build folder>
set -uo pipefail
build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need cmake cpack desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps dpkg-query file identify

id=io.github.vernoa.Vernoa
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/log" 2>&1
check "cmake --install into a staging folder" test "$?" = 0
for f in bin/vernoa share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/vernoa.svg; do
    check "installs /usr/$f" test -s "$stage/usr/$f"
done
check "the program is executable" test -x "$stage/usr/bin/vernoa"
check "the desktop entry is valid" desktop-file-validate "$stage/usr/share/applications/$id.desktop"
check "the AppStream data is valid" appstreamcli validate --no-net \
    "$stage/usr/share/metainfo/$id.metainfo.xml"
# Each screenshot the AppStream data names is a picture of docs/screenshots (which
# scripts/screenshots.sh makes) at the size the data gives.
screenshots_match() {
    local width height name n=0
    while read -r width height name; do
        n=$((n + 1))
        [ "$(identify -format '%wx%h' "$here/../../docs/screenshots/$name" 2>/dev/null)" = \
            "${width}x$height" ] || { echo "  $name is not in docs/screenshots at ${width}x$height"; return 1; }
    done < <(sed -n 's#.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://[^<]*/\([^/<]*\)</image>.*#\1 \2 \3#p' "$1")
    [ "$n" -gt 0 ] && [ "$n" -eq "$(grep -c '<image' "$1")" ]
}
check "the AppStream screenshots are docs/screenshots at their sizes" \
    screenshots_match "$stage/usr/share/metainfo/$id.metainfo.xml"
icon=$(sed -n 's/^Icon=//p' "$stage/usr/share/applications/$id.desktop")
for size in 16 22 24 32 48 64 128 256; do
    png=$stage/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    check "the entry's icon at ${size}x$size" test "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x$size"
done
check "the metainfo launches the entry" grep -q "<launchable type=\"desktop-id\">$id.desktop<" \
    "$stage/usr/share/metainfo/$id.metainfo.xml"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$stage/usr/share/metainfo/$id.metainfo.xml" | head -n1)
check "the newest release is the program's version" \
    test "$(env -u DISPLAY "$stage/usr/bin/vernoa" --version)" = "Vernoa $release"
check "nothing else is installed" test "$(cd "$stage" && find . -type f | grep -vc "^./usr/share/icons/")" = 3

# The Debian package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >>"$work/log" 2>&1
check "cpack builds a .deb" test "$?" = 0
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -n1)
check "the package exists" test -s "$deb"
dpkg-deb -c "$deb" >"$work/contents" 2>>"$work/log"
echo "--- package contents"
awk '{print $NF}' "$work/contents"
for f in ./usr/bin/vernoa ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/vernoa.svg ./usr/share/icons/hicolor/48x48/apps/vernoa.png; do
    check "the package holds $f" grep -q " $f\$" "$work/contents"
done
field() { dpkg-deb -f "$deb" "$1"; }
echo "--- Depends: $(field Depends)"
check "Package: vernoa" test "$(field Package)" = vernoa
check "Version: $release" test "$(field Version)" = "$release"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6network6 \
           libxcb1 libglib2.0-0 qt6-qpa-plugins; do
    check "Depends names $lib" bash -c "dpkg-deb -f '$deb' Depends | tr ',' '\n' | grep -q '^ *$lib\\b'"
done
check "Recommends Qt's translations" bash -c "dpkg-deb -f '$deb' Recommends | grep -q qt6-translations-l10n"
# Every package it depends on is one this Debian has installed, so it installs cleanly.
missing=
for dep in $(field Depends | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g'); do
    dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $dep"
done
check "every dependency is installed here:${missing:- all}" test -z "$missing"
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
check "the packaged program runs" \
    test "$(env -u DISPLAY "$work/unpacked/usr/bin/vernoa" --version)" = "Vernoa $release"

finish
