# Shared by the live test scripts: tool checks, a private Xvfb, checks that count failures.
# Source it after setting `set -uo pipefail`.

# need <tool...>: skip the whole test (exit 77) when one is missing.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
    done
}

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() { # check <description> <command...>
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}

# wait_for <seconds> <command...>: true as soon as the command is.
wait_for() {
    local limit=$1
    shift
    for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
    return 1
}

# start_xvfb [screen]: a private X server on a free display; DISPLAY points at it and no stray
# session bus is reached.
start_xvfb() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    exec 3>&-
    wait_for 10 test -s "$work/display"
    export DISPLAY=:$(head -n1 "$work/display")
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
}

# start_xorg_dummy: a real X server, Xorg with its dummy video driver, whose virtual outputs
# RandR switches on like real ones (DUMMY0, DUMMY1, …), on a free display; DISPLAY points at it.
# It runs unprivileged, as on a user's desktop, and keeps away from the consoles. Skips the
# test when Xorg or the driver is missing.
start_xorg_dummy() {
    # The server itself, not the wrapper that lets only console users start it.
    local xorg=/usr/lib/xorg/Xorg
    [ -x "$xorg" ] || { echo "SKIP: Xorg is missing (package xserver-xorg-core)"; exit 77; }
    [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
        { echo "SKIP: the dummy video driver is missing (package xserver-xorg-video-dummy)"; exit 77; }

    chmod 755 "$work"
    mkdir -m 777 "$work/x"
    cat >"$work/x/xorg.conf" <<'CONF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2400 1200
    EndSubSection
EndSection
CONF
    local as_nobody=()
    [ "$(id -u)" -ne 0 ] || as_nobody=(runuser -u nobody --)
    "${as_nobody[@]}" bash -c "exec $xorg -displayfd 3 -config '$work/x/xorg.conf' \
        -configdir '$work/x/none' -logfile '$work/x/xorg.log' -noreset -nolisten tcp \
        -novtswitch -sharevts 3>'$work/x/display'" >/dev/null 2>&1 &
    pids+=($!)
    wait_for 20 test -s "$work/x/display" || { echo "FAIL: Xorg did not start"; cat "$work/x/xorg.log"; exit 1; }
    export DISPLAY=:$(head -n1 "$work/x/display")
}

# two_dummy_monitors: on start_xorg_dummy's server, the primary monitor DUMMY0, 1280 x 720, on
# the right, and DUMMY1, 800 x 600, on the left; true once RandR lists the two.
two_dummy_monitors() {
    xrandr --addmode DUMMY1 800x600 &&
        xrandr --output DUMMY0 --mode 1280x720 --pos 800x0 --primary \
            --output DUMMY1 --mode 800x600 --pos 0x0 &&
        [ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ]
}

# The colour of one pixel of the root window, as "srgb(r,g,b)".
root_pixel() { xwd -root -silent | convert xwd:- -format "%[pixel:p{$1,$2}]" info: 2>/dev/null; }

# start_tray: an XEmbed notification area (trayer), as a desktop has, running before the program.
start_tray() {
    trayer --SetDockType true --expand false --widthtype pixel --width 200 >/dev/null 2>&1 &
    pids+=($!)
    wait_for 5 bash -c 'xwininfo -root -tree 2>/dev/null | grep -qi trayer'
    sleep 0.5
}

# own_folder EXE: the program copied into $work/program, a folder of its own ($folder), which
# it uses for Vernoa.ini and WallPaper.bmp.
own_folder() {
    folder=$work/program
    mkdir "$folder"
    cp "$1" "$folder/vernoa"
}

# instance_key: the name of the program in $folder among the instance files, from the folder's
# real path.
instance_key() { printf %s "$(realpath "$folder")" | sha256sum | cut -c1-16; }

# instance_folder: where the instance files of this user live: the runtime folder when it is
# the user's alone, else the user's own folder in the temporary folder.
instance_folder() {
    local runtime=${XDG_RUNTIME_DIR:-}
    if [ -z "$runtime" ] || [ "$(stat -Lc '%u %a' "$runtime" 2>/dev/null)" != "$(id -u) 700" ]; then
        runtime=${TMPDIR:-/tmp}/vernoa-$(id -u)
    fi
    echo "$runtime"
}

# instance_socket: where the program run from $folder listens for later starts, which it does
# once it has loaded, whether or not its window has been built.
instance_socket() { echo "$(instance_folder)/vernoa-$(instance_key)"; }

# start: runs the program from $folder (pid in $vernoa); succeeds once it has loaded.
start() {
    "$folder/vernoa" >>"$work/log" 2>&1 &
    vernoa=$!
    wait_for 10 test -S "$(instance_socket)"
}


# box_open: a message box of the program is on screen: a shown dialog window with the program's
# title (the main window carries the same title but is a normal window).
box_open() {
    local w
    for w in $(xdotool search --onlyvisible --name '^ヴェルノア$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
            return 0
    done
    return 1
}

# hold_ctrl_f12 PROBE: another program, the hotkey probe of tests/hotkey, holds Ctrl+F12 on the
# display; further commands go to it on file descriptor 4, its answers to $work/probe.out.
hold_ctrl_f12() {
    mkfifo "$work/probe.in"
    "$1" <"$work/probe.in" >"$work/probe.out" 2>&1 &
    pids+=($!)
    exec 4>"$work/probe.in"
    check "the other program is ready" wait_for 10 grep -q '^ready ' "$work/probe.out"
    echo 'register 123 2' >&4
    check "the other program holds Ctrl+F12" wait_for 10 grep -q '^result registered' "$work/probe.out"
}

# finish: the verdict, with the program's output when something failed.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "--- program output"
        cat "$work/log" 2>/dev/null
        exit 1
    fi
}
