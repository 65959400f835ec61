#!/usr/bin/env bash
# Builds Qt for Windows (qtbase 6.4: Core, Gui, Widgets, Network, D-Bus, Concurrent, Test, the
# Windows platform plugin and style, the JPEG/GIF/ICO image plugins) with Debian's MinGW-w64, from Debian's own
# qt6-base source package of the same version as the host Qt (whose moc, rcc and uic the build
# uses). It is built once into a cache folder outside the checkout, named after the source
# version, the compiler version and a hash of the configure flags; later runs reuse it.
#
# Usage: scripts/windows_qt.sh
#   Prints its progress on stderr and the install prefix, alone, on stdout.
#   VERNOA_CACHE_DIR chooses the cache folder (default /var/cache/vernoa when writable, else
#   ~/.cache/vernoa).
# Installs nothing: the packages are in scripts/packages.txt (scripts/setup.sh installs them).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
toolchain=$top/cmake/mingw-w64-x86_64.cmake

say() { printf 'windows_qt: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}

for tool in x86_64-w64-mingw32-g++-posix cmake ninja apt-get patch tar xz sha256sum flock; do
    command -v "$tool" >/dev/null || fail "missing: $tool (scripts/setup.sh installs the packages)"
done

# The host Qt's source version: the Windows Qt must be the same, since the host's tools build
# for it and the program is built against both.
src_version=$(dpkg-query -W -f='${source:Version}' libqt6core6 2>/dev/null) ||
    fail "the host Qt (libqt6core6) is not installed"
# (the compiler itself answers only "12-posix"; its package's version tells the build apart)
gcc_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null) ||
    gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
gcc_version=${gcc_version//[^A-Za-z0-9.+-]/_}

configure_flags=(
    -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERNOA_MINGW_STATIC_RUNTIME=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    # D-Bus is loaded at run time where there is one (never on Windows), so the program's
    # D-Bus code builds unchanged; the network module carries the local socket of the
    # one-instance rule, without TLS (Schannel is a feature of its own: its plug-in does not
    # build without ssl).
    -DFEATURE_sql=OFF -DFEATURE_network=ON -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF -DFEATURE_dbus=ON
    -DFEATURE_dbus_linked=OFF -DINPUT_opengl=no
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_androiddeployqt=OFF
    # Debian's source drops the bundled wintab headers the tablet support needs.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_concurrent=ON -DFEATURE_testlib=ON -DFEATURE_jpeg=ON -DFEATURE_gif=ON
    -DFEATURE_ico=ON
    # Everything Qt bundles, from its own tree: nothing of the host's libraries.
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
    -DFEATURE_system_textmarkdownreader=OFF
)
flags_hash=$(printf '%s\n' "${configure_flags[@]}" | sha256sum | cut -c1-12)
key="qt-windows-${src_version}-gcc${gcc_version}-${flags_hash}"

# A build already made by root (the test command) is reused by the user behind sudo too.
if [ -n "${VERNOA_CACHE_DIR:-}" ]; then
    caches=("$VERNOA_CACHE_DIR")
else
    caches=(/var/cache/vernoa "${XDG_CACHE_HOME:-$HOME/.cache}/vernoa")
fi
cache=
for c in "${caches[@]}"; do
    if [ -f "$c/$key/.complete" ]; then
        say "reusing Qt for Windows in $c/$key"
        printf '%s\n' "$c/$key"
        exit 0
    fi
done
for c in "${caches[@]}"; do
    if mkdir -p "$c" 2>/dev/null && [ -w "$c" ]; then
        cache=$c
        break
    fi
done
[ -n "$cache" ] || fail "no writable cache folder among: ${caches[*]}"
prefix=$cache/$key

# One build at a time for one key; a second caller waits and then reuses the first's result.
exec 9>"$cache/$key.lock"
if ! flock -n 9; then
    say "another run is building Qt for Windows; waiting for it"
    flock 9
fi
if [ -f "$prefix/.complete" ]; then
    say "reusing Qt for Windows in $prefix"
    printf '%s\n' "$prefix"
    exit 0
fi

started=$(date +%s)
say "building Qt $src_version for Windows once into $prefix"
say "the first build takes about a quarter of an hour on two cores; later runs reuse it"

# The source package, from the Debian mirror this machine's own binary package lists use, through
# an apt source list of our own (the system's configuration stays as it is).
work=$cache/$key.work
downloads=$cache/downloads
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$downloads"
codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
[ -n "$codename" ] || fail "cannot tell the Debian release from /etc/os-release"
mirror=
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    mirror=$(awk -v suite="$codename" '
        BEGIN { RS = ""; FS = "\n" }
        {
            uris = ""; suites = ""
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
                if ($i ~ /^Suites:/) { suites = " " $i " " }
            }
            if (uris != "" && index(suites, " " suite " ")) { split(uris, u, /[ \t]+/); print u[1]; exit }
        }' "$f")
    [ -n "$mirror" ] && break
done
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk -v suite="$codename" '$1 == "deb" && $0 ~ (" " suite " ") {
        for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
fi
[ -n "$mirror" ] || fail "no Debian mirror for $codename in the machine's apt sources"
case $mirror in
http://* | https://*) ;;
*) fail "unexpected mirror address in the apt sources: $mirror" ;;
esac
printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
    "$mirror" "$codename" >"$work/apt/src.list"
apt_opts=(-o Dir::Etc::sourcelist="$work/apt/src.list" -o Dir::Etc::sourceparts=-
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache")
orig=$downloads/qt6-base_${src_version%-*}.orig.tar.xz
debian=$downloads/qt6-base_${src_version}.debian.tar.xz
if [ ! -f "$orig" ] || [ ! -f "$debian" ]; then
    say "downloading Debian's qt6-base $src_version source package"
    apt-get "${apt_opts[@]}" -q update >"$work/apt.log" 2>&1 ||
        fail "apt-get update for the source list failed; see $work/apt.log"
    (cd "$downloads" && apt-get "${apt_opts[@]}" -q source --download-only "qt6-base=$src_version") \
        >>"$work/apt.log" 2>&1 || fail "downloading the source failed; see $work/apt.log"
fi
[ -f "$orig" ] && [ -f "$debian" ] || fail "the source package has no $orig or $debian"

say "unpacking and patching the source"
mkdir -p "$work/src"
tar -xf "$orig" -C "$work/src" --strip-components=1
tar -xf "$debian" -C "$work/src"
while read -r p; do
    case $p in '' | '#'*) continue ;; esac
    patch -d "$work/src" -p1 -s <"$work/src/debian/patches/$p" || fail "patch $p does not apply"
done <"$work/src/debian/patches/series"

say "configuring (log: $work/configure.log)"
cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${configure_flags[@]}" >"$work/configure.log" 2>&1 ||
    fail "configuring Qt failed; see $work/configure.log"

say "compiling (log: $work/build.log); progress every 100 steps"
set +e
# Read line by line as ninja prints them (awk implementations may read ahead in blocks, which
# held the progress back by hundreds of steps).
cmake --build "$work/build" -j "$(nproc)" 2>&1 | tee "$work/build.log" |
    while IFS= read -r line; do
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            step=${BASH_REMATCH[1]} steps=${BASH_REMATCH[2]}
            if ((step % 100 == 0 || step == steps)); then say "step $step of $steps"; fi
        fi
    done
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
    tail -n 30 "$work/build.log" >&2
    fail "compiling Qt failed; see $work/build.log"
fi

say "installing"
rm -rf "$prefix"
cmake --install "$work/build" >"$work/install.log" 2>&1 || fail "installing failed; see $work/install.log"
printf '%s\n' "$src_version" "$gcc_version" "${configure_flags[@]}" >"$prefix/.complete"
rm -rf "$work"
say "Qt for Windows built in $(($(date +%s) - started)) s"
printf '%s\n' "$prefix"
