#!/usr/bin/env bash
# Builds Vernoa for 64-bit Windows against Qt for Windows (scripts/windows_qt.sh builds that once
# and caches it) and packs it as a Windows user downloads it:
#   DIR/Vernoa/                                vernoa.exe and everything it needs beside it
#   DIR/Vernoa-<version>-windows-x86_64.zip    the same folder, zipped
# The folder holds the Qt and MinGW runtime DLLs vernoa.exe loads, the plug-ins Qt loads
# (platforms/, styles/, imageformats/), Qt's Japanese translation, all stripped.
#
# Usage: scripts/windows_package.sh DIR
#   Builds in build-windows-qt/ at the top (the `windows-qt` preset of CMakePresets.json);
#   VERNOA_WINDOWS_QT chooses a Qt for Windows of your own (its install prefix) instead of the
#   cached one.
# Installs nothing: the packages are in scripts/packages.txt (scripts/setup.sh installs them).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
# shellcheck source=scripts/common.sh
. "$here/common.sh"

say() { printf 'windows_package: %s\n' "$*"; }
fail() {
    say "$*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: scripts/windows_package.sh DIR"
out=$(realpath -m "$1")
build=$top/build-windows-qt
triplet=x86_64-w64-mingw32
for tool in cmake ninja "$triplet-g++-posix" "$triplet-objdump" "$triplet-strip" \
    "$triplet-windres"; do
    command -v "$tool" >/dev/null || fail "missing: $tool (scripts/setup.sh installs the packages)"
done
translation=/usr/share/qt6/translations/qtbase_ja.qm
[ -f "$translation" ] || fail "missing: $translation (package qt6-translations-l10n)"

started=$(date +%s)
qt=${VERNOA_WINDOWS_QT:-}
[ -n "$qt" ] || qt=$("$here/windows_qt.sh")
[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || fail "no Qt for Windows in $qt"
# (the preset takes Qt's toolchain file from here)
export VERNOA_WINDOWS_QT=$qt

# The program, linked against Qt's DLLs and the MinGW runtime DLLs (one C++ runtime for both).
say "building vernoa.exe in $build"
mkdir -p "$build"
# A Qt for Windows other than the one the tree was configured with configures it again.
if [ -f "$build/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        "$build/CMakeCache.txt"; then
    rm -f "$build/CMakeCache.txt" "$build/vernoa-preset.stamp"
fi
configure_preset windows-qt "$build" >"$build/vernoa-configure.log" 2>&1 || {
    tail -n 30 "$build/vernoa-configure.log" >&2
    fail "configuring failed; see $build/vernoa-configure.log"
}
(cd "$top" && cmake --build --preset windows-qt -j "$(nproc)")
exe=$build/src/app/vernoa.exe
[ -f "$exe" ] || fail "the build made no $exe"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

say "assembling $out/Vernoa"
folder=$out/Vernoa
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/imageformats" "$folder/translations"
cp "$exe" "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
for format in qjpeg qgif qico; do
    cp "$qt/plugins/imageformats/$format.dll" "$folder/imageformats/"
done
cp "$translation" "$folder/translations/"

# Every DLL the program and the plug-ins import, found in Qt's bin/ or MinGW's runtime folders
# (the system's own DLLs are left to Windows), and what those import in turn.
gcc_runtime=$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")
search=("$qt/bin" "$gcc_runtime" "/usr/$triplet/lib" "/usr/$triplet/bin")
imports() { "$triplet-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$folder/vernoa.exe" "$folder"/platforms/*.dll "$folder"/styles/*.dll
    "$folder"/imageformats/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        [ -e "$folder/$dll" ] && continue
        for dir in "${search[@]}"; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$folder/"
                queue+=("$folder/$dll")
                break
            fi
        done
    done < <(imports "$file")
done
for dll in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
    libwinpthread-1.dll; do
    [ -f "$folder/$dll" ] || fail "$dll was not found among the imports"
done

find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$triplet-strip" --strip-unneeded {} +

zip=$out/Vernoa-$version-windows-x86_64.zip
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$zip" --format=zip Vernoa)
say "$(du -sh "$folder" | cut -f1) in $folder, $(du -h "$zip" | cut -f1) zipped: $zip"
say "done in $(($(date +%s) - started)) s"
