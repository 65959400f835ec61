# Shared by the README's commands: who runs the program and the tests.
# Through sudo, the build, the program and the tests run as the user behind sudo; only the
# package installation needs root.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    as_user=(sudo -u "$SUDO_USER" -E --)
else
    as_user=()
fi

# The compiler cache names files relative to the top of the checkout, so every clone and
# worktree shares its entries (the build presets say the same for builds run by hand).
vernoa_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$vernoa_top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# configure_preset PRESET BUILD-DIR: configures the build tree of one of CMakePresets.json's
# presets when it has none yet or was not configured from the presets as they are now (a stamp
# in the tree names the preset and the presets file's hash). Otherwise nothing: the build
# itself runs CMake again when a CMakeLists.txt changed, so a second run configures nothing.
configure_preset() {
    local preset=$1 dir=$2 stamp
    stamp="$preset $(sha256sum <"$vernoa_top/CMakePresets.json" | cut -d' ' -f1)"
    if [ -f "$dir/build.ninja" ] && [ "$(cat "$dir/vernoa-preset.stamp" 2>/dev/null)" = "$stamp" ]; then
        return 0
    fi
    (cd "$vernoa_top" && "${as_user[@]}" cmake --preset "$preset" >/dev/null)
    printf '%s\n' "$stamp" | "${as_user[@]}" tee "$dir/vernoa-preset.stamp" >/dev/null
}
