# Shared by the README's commands: who runs the program and the tests.
# Through sudo, the build, the program and the tests run as the user behind sudo; only the
# package installation needs root.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    as_user=(sudo -u "$SUDO_USER" -E --)
else
    as_user=()
fi
