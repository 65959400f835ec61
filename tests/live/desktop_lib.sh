# Shared by the live tests that run a real desktop program: a private home and session bus,
# a program folder with two pictures, the program started and stopped, and screenshots
# compared with WallPaper.bmp. Source it after live_lib.sh.

# private_home: HOME and the XDG folders in the test's own folder, so no desktop setting of
# the machine is read or changed.
private_home() {
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
        XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# ordinary_user: as root, the ordinary user that desktops refusing root run as, created once
# (no home, no login shell); its name in $tester. Two tests may create it at the same moment: the
# one that loses finds it there.
ordinary_user() {
    tester=vernoa-live
    id "$tester" >/dev/null 2>&1 && return 0
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        "$tester" 2>/dev/null || id "$tester" >/dev/null 2>&1 ||
        { echo "FAIL: cannot create the user $tester"; exit 1; }
}

# start_bus: a private session bus. Services it starts on demand (dconf-service, xfconfd)
# inherit the environment exported so far.
start_bus() {
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>/dev/null &
    pids+=($!)
    wait_for 10 test -s "$work/bus" || { echo "FAIL: dbus-daemon did not start"; exit 1; }
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

# on_bus <name>: the name has an owner on the session bus.
on_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# program_folder: the program copied into a folder of its own with two pictures in pics/;
# sets $folder. The settings file is the caller's.
program_folder() {
    folder=$work/program
    mkdir -p "$folder/pics"
    cp "$1" "$folder/vernoa"
    convert -size 64x48 gradient:'#ff0000-#0000ff' "$folder/pics/a.bmp"
    convert -size 64x48 gradient:'#00ff00-#ffff00' -rotate 90 "$folder/pics/b.bmp"
}

# red_on_green: in $folder, pics/ with one picture, red, 100 x 50, and settings that change to it
# at start-up centred at its own size on green, so where the red lands on each canvas shows
# where and how large the picture went.
red_on_green() {
    mkdir -p "$folder/pics"
    convert -size 100x50 xc:red -type TrueColor BMP3:"$folder/pics/red.bmp"
    printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=1\nNewBackColor=1\nBackColor=65280\n' \
        "$folder/pics" >"$folder/Vernoa.ini"
}

# red_box <picture>: where the red is in the picture, as WxH+X+Y.
red_box() { convert "$1" -fill black +opaque red -format '%@' info: 2>/dev/null; }

# stop_program: SIGTERM, and true once the program has ended.
stop_program() {
    kill -TERM "$vernoa" 2>/dev/null
    wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
}

# no_failure: the program reported no failed change (it logs each one as it shows it in its
# window and tray).
no_failure() { sleep 0.5; ! grep -a 'vernoa.core.change' "$work/log"; }

# out_of_view: the program's windows are taken off the screen (unmapped behind its back; there
# is no window manager to minimise them), so a screenshot shows the desktop alone.
out_of_view() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$vernoa" 2>/dev/null); do
        xdotool windowunmap --sync "$w"
    done
}

# same_pixels <picture> <picture>: equal pixel for pixel; otherwise the number of differing
# pixels goes to $work/differ.
same_pixels() {
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1)
    [ "$differ" = 0 ] && return 0
    echo "$differ" >"$work/differ"
    return 1
}

# shows_wallpaper <screenshot>: the screenshot is WallPaper.bmp pixel for pixel.
shows_wallpaper() { same_pixels "$1" "$folder/WallPaper.bmp"; }

# region_shows_wallpaper <screenshot> [WxH+X+Y]: the screenshot (in that region, where the
# desktop draws panels elsewhere) is WallPaper.bmp pixel for pixel.
region_shows_wallpaper() {
    [ $# -eq 1 ] && { shows_wallpaper "$1"; return; }
    convert "$1" -crop "$2" +repage "$work/screen-part.png" &&
        convert "$folder/WallPaper.bmp" -crop "$2" +repage "$work/wallpaper-part.png" || return 1
    same_pixels "$work/screen-part.png" "$work/wallpaper-part.png"
}

# screen_shows_wallpaper [WxH+X+Y]: what the X screen shows now (in that region) is
# WallPaper.bmp pixel for pixel.
screen_shows_wallpaper() {
    xwd -root -silent | convert xwd:- "$work/screen.png" 2>/dev/null || return 1
    region_shows_wallpaper "$work/screen.png" "$@"
}

# bus_clients: the process ids of every program connected to the private session bus (the
# desktop and the services the bus started for it), so a test can end exactly those.
bus_clients() {
    local name
    for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            awk '/uint32/ { print $2 }'
    done | sort -u | grep -vx "$$"
}

# end_bus_clients: everything connected to the private session bus (the desktop and what the bus
# started for it) ended by process id, before the bus itself goes; killed when it lingers.
end_bus_clients() {
    local clients pid
    clients=$(bus_clients)
    [ -n "$clients" ] || return 0
    kill $clients 2>/dev/null
    for _ in $(seq 50); do
        for pid in $clients; do kill -0 "$pid" 2>/dev/null && break; done
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL $clients 2>/dev/null
}

# kde_session: a private home and session bus as a Plasma 5 session on X11 has them; when the
# test ends, what is connected to the bus is ended before the bus.
kde_session() {
    private_home
    export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11
    start_bus
    trap 'end_bus_clients; cleanup' EXIT
}

# property <service> <path> <interface> <name>: a D-Bus property as gdbus prints it.
property() {
    gdbus call --session --dest "$1" --object-path "$2" \
        --method org.freedesktop.DBus.Properties.Get "$3" "$4" 2>/dev/null
}

# pid_of <bus name>: the process id of the program that owns the name.
pid_of() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null | awk '/uint32/ { print $2 }'
}

# item_registered: the desktop's StatusNotifierWatcher (its tray) knows the program's icon;
# sets $item to the icon's "service/path". Plasma lists an icon as "service/path", GNOME's
# AppIndicator extension as "service@/path".
item_registered() {
    local entry service
    for entry in $(property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'"); do
        service=${entry%%/*}
        [ "$(pid_of "${service%@}")" = "$vernoa" ] && { item=${service%@}/${entry#*/}; return 0; }
    done
    return 1
}

# wallpaper_sum: a fingerprint of WallPaper.bmp's pixels, to tell one change from the next.
wallpaper_sum() { identify -format '%#' "$folder/WallPaper.bmp" 2>/dev/null; }

# check_pixels <description> <seconds> <screenshot> <command...>: the command, which takes the
# screenshot and compares it with same_pixels, holds within that many seconds; when it does
# not, says by how many pixels it differs. With LIVE_KEEP_SCREENS set to a folder, each
# screenshot is kept there.
check_pixels() {
    local what=$1 seconds=$2 shot=$3
    shift 3
    if wait_for "$seconds" "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what ($(cat "$work/differ" 2>/dev/null) pixels differ)"
        failures=$((failures + 1))
    fi
    if [ -n "${LIVE_KEEP_SCREENS:-}" ] && [ -e "$shot" ]; then
        cp "$shot" "$LIVE_KEEP_SCREENS/$(basename "$0" .sh)-$(date +%s%N).png"
    fi
}

# check_screen <description> [region]: the X screen shows WallPaper.bmp (in that region) within
# a few seconds, the program's windows out of view.
check_screen() {
    out_of_view
    check_pixels "$1" 10 "$work/screen.png" screen_shows_wallpaper "${@:2}"
}

# root_part_shows <WxH+X+Y of the root window> <canvas> [WxH+X+Y of the canvas]: that part of
# what the X screen shows is the canvas (or that part of it) pixel for pixel.
root_part_shows() {
    xwd -root -silent | convert xwd:- "$work/screen.png" 2>/dev/null &&
        convert "$work/screen.png" -crop "$1" +repage "$work/part.png" || return 1
    if [ -n "${3:-}" ]; then
        convert "$2" -crop "$3" +repage "$work/canvas-part.png" &&
            same_pixels "$work/part.png" "$work/canvas-part.png"
    else
        same_pixels "$work/part.png" "$2"
    fi
}

# check_shows <description> <root part> <canvas> [canvas part]: root_part_shows within a few
# seconds, with a monitor's canvas on a desktop of several.
check_shows() {
    check_pixels "$1" 15 "$work/screen.png" root_part_shows "$2" "$3" "${4:-}"
}

# xfce_desktop: xfdesktop drawing the desktop, without icons so the screen is the wallpaper
# alone, with xfconfd on a private session bus in a private home.
xfce_desktop() {
    private_home
    start_bus
    export XDG_CURRENT_DESKTOP=XFCE
    xfconf-query -c xfce4-desktop -p /desktop-icons/style -n -t int -s 0
    NO_AT_BRIDGE=1 xfdesktop --disable-wm-check >"$work/xfdesktop.log" 2>&1 &
    pids+=($!)
    check "xfdesktop draws the desktop" wait_for 20 on_bus org.xfce.xfdesktop
    sleep 1
}

# show_log <title> <file>: the desktop's own output, when a check failed.
show_log() {
    [ "$failures" -ne 0 ] || return 0
    echo "--- $1"
    tail -n 40 "$2" 2>/dev/null
}

# require <tool> <package>: the test needs what the package installs (the test command installs
# it, so a missing one is a failure, not a reason to skip).
require() {
    command -v "$1" >/dev/null || [ -x "$1" ] ||
        { echo "FAIL: $1 is missing (Debian package $2)"; exit 1; }
}

# sway_home: a home for sway in $home, its runtime folder in it; $session, the clean
# environment the session's commands start in. sway refuses to run as root: as root, the
# ordinary user runs them ($as_tester) and owns what the caller puts in $home.
sway_home() {
    as_tester=()
    if [ "$(id -u)" -eq 0 ]; then
        ordinary_user
        as_tester=(runuser -u "$tester" --)
        chmod 711 "$work"
    fi
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
    home=$work/sway
    mkdir -p "$home/runtime" "$home/.config/sway"
    chmod 700 "$home/runtime"
    session=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config"
             XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8)
}

# start_sway [outputs]: sway, headless with that many outputs (one unless told), on
# $home/.config/sway/config; its output goes to $work/sway.log. True once its IPC socket
# ($swaysock) and its Wayland display are there; its process id in $sway.
start_sway() {
    rm -f "$home/runtime"/sway-ipc.*.sock
    "${as_tester[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="${1:-1}" \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$home/.config/sway/config" \
        >>"$work/sway.log" 2>&1 &
    sway=$!
    pids+=($sway)
    wait_for 15 bash -c "ls '$home/runtime'/sway-ipc.*.sock && test -S '$home/runtime/wayland-1'" \
        >/dev/null 2>&1 || return 1
    swaysock=$(ls "$home/runtime"/sway-ipc.*.sock)
}

# stop_sway: sway ended, as at a logout; true once it has.
stop_sway() {
    kill "$sway" 2>/dev/null
    wait_for 10 bash -c "! kill -0 $sway 2>/dev/null"
}

# in_session <command...>: the command run in sway's session, as a program the user starts there.
in_session() {
    "${as_tester[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$swaysock" \
        XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland "$@"
}

# gnome_session: a private home and session bus as a GNOME session on Wayland has them, its
# settings kept by dconf.
gnome_session() {
    private_home
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
    unset GSETTINGS_BACKEND
    start_bus
}

# shell_eval <script>: what GNOME Shell's JavaScript gives back (the unsafe mode allows it).
shell_eval() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" 2>/dev/null
}

# start_gnome_shell <option...>: GNOME Shell headless on Wayland, with the virtual monitors the
# options ask for; the test ends when it does not start. The shell starts in the overview, which
# shows the wallpaper only as a thumbnail: it is left.
start_gnome_shell() {
    gnome-shell --headless --unsafe-mode "$@" --wayland --no-x11 >"$work/shell.log" 2>&1 &
    pids+=($!)
    if ! wait_for 30 gnome_shell_started; then
        echo "FAIL: GNOME Shell does not start"
        tail -n 40 "$work/shell.log"
        exit 1
    fi
    echo "ok: GNOME Shell starts"
    check "the overview is left" wait_for 5 bash -c '
        gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
            --method org.gnome.Shell.Eval "Main.overview.hide(); Main.overview.visible" 2>/dev/null |
            grep -qx "(true, '"'"'false'"'"')"'
}
gnome_shell_started() { [ "$(shell_eval 'Main.layoutManager._startingUp')" = "(true, 'false')" ]; }

# shell_shot: the shell's own screenshot of the whole desk, in $work/shot.png.
shell_shot() {
    rm -f "$work/shot.png"
    gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
        --method org.gnome.Shell.Screenshot.Screenshot false false "$work/shot.png" >/dev/null 2>&1
}

# gnome_namespace <script> <program...>: runs the script again, with VERNOA_GNOME_INSIDE=1, as
# an ordinary user of its own and the first process of a mount and process namespace of its
# own, and exits with its status. GNOME Shell refuses to start on a machine without logind when
# /run/systemd says there is one, and runs only as an ordinary user: in the namespace
# /run/systemd and /run/dbus are empty and a system bus of its own runs. The programs are copied
# where that user can run them (a build folder of root's own may be closed to others) and
# passed to the script by their copies' paths; whatever runs in the namespace ends with it.
gnome_namespace() {
    local script=$1 program copies=()
    shift
    require unshare util-linux
    require setpriv util-linux
    require gnome-shell gnome-shell
    require dbus-daemon dbus-daemon
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: GNOME Shell needs an empty /run/systemd here, which takes a mount namespace only root can make"
        exit 77
    fi
    if ! reason=$(unshare --mount --pid --fork --mount-proc true 2>&1); then
        echo "SKIP: this machine does not allow a mount and process namespace ($reason)"
        exit 77
    fi
    ordinary_user
    # The user's folders live in the test's folder, which this (root) process removes at the end
    # whatever happens inside.
    chmod 711 "$work"
    mkdir -m 755 "$work/bin"
    for program in "$@"; do
        cp "$program" "$work/bin/"
        copies+=("$work/bin/$(basename "$program")")
    done
    cp "$script" "$here/live_lib.sh" "$here/desktop_lib.sh" "$work/bin/"
    mkdir -m 700 "$work/user"
    chown "$tester:" "$work/user"
    # A system bus that offers nothing: the shell finds one, and no system service (accounts,
    # polkit, package management) is started for it as root.
    cat >"$work/system-bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    local inside=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TMPDIR="$work/user"
                  LIVE_KEEP_SCREENS="${LIVE_KEEP_SCREENS:-}"
                  VERNOA_GNOME_INSIDE=1 bash "$work/bin/$(basename "$script")" "${copies[@]}")
    cd "$work" || exit 1
    # --kill-child: should this script be killed, the namespace goes with it.
    unshare --mount --pid --fork --kill-child --mount-proc bash -c '
        mount -t tmpfs none /run/systemd && mount -t tmpfs none /run/dbus &&
            dbus-daemon --config-file="$1" --fork --nopidfile ||
            { echo "FAIL: the system bus of the namespace does not start"; exit 1; }
        shift
        exec setpriv --reuid="$0" --regid="$0" --init-groups "$@"' \
        "$tester" "$work/system-bus.conf" "${inside[@]}"
    exit $?
}
