#!/usr/bin/env bash
# Installs the Debian packages Vernoa needs (only the missing ones) and builds it.
# Works as root, through sudo, or as a normal user who may use sudo.
# Usage: scripts/setup.sh      (builds the `dev` preset of CMakePresets.json into build/)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build

# shellcheck source=common.sh
. "$here/common.sh"

mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${#missing[@]} Debian package(s): ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        sudo_cmd=()
    elif command -v sudo >/dev/null; then
        sudo_cmd=(sudo)
    else
        echo "setup: missing packages and neither root nor sudo; run this as root" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

echo "setup: building in $build"
configure_preset dev "$build"
(cd "$top" && "${as_user[@]}" cmake --build --preset dev -j "$(nproc)")
