#pragma once

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vernoa {

// The facts about the running session that decide how a wallpaper is set. Gathered by
// describeSession(); chooseWallpaperBackend() turns them into a choice without looking at
// anything else, so tests can feed it rows of a table.
struct SessionDescription
{
    QString qpaPlatform;         // Qt's platform plugin: "xcb", "wayland", "offscreen", …
    QStringList desktops;        // XDG_CURRENT_DESKTOP split on ':' (else XDG_SESSION_DESKTOP,
                                 // else DESKTOP_SESSION), as written
    QString sessionType;         // XDG_SESSION_TYPE: "x11", "wayland", "tty", …
    int kdeSessionVersion = 0;   // KDE_SESSION_VERSION; 0 when unknown
    bool x11Display = false;     // DISPLAY is set
    bool waylandDisplay = false; // WAYLAND_DISPLAY is set
    QString swaySocket;          // SWAYSOCK
    QString hyprlandInstance;    // HYPRLAND_INSTANCE_SIGNATURE
    QString runtimeDir;          // XDG_RUNTIME_DIR (where hyprpaper puts its socket)

    bool sessionBus = false;      // a session bus answered
    QStringList ownedNames;       // desktop services (knownDesktopServices()) owned on it now
    QStringList activatableNames; // … and those the bus would start on demand
    bool portalWallpaper = false; // org.freedesktop.portal.Wallpaper answered its version

    QStringList screenNames; // QScreen::name() of every screen (Xfce keys its settings by them)

    bool hasDesktop(QLatin1String token) const;
    bool owns(const QString& service) const { return ownedNames.contains(service); }
    bool canReach(const QString& service) const
    {
        return owns(service) || activatableNames.contains(service);
    }
};

enum class WallpaperBackend
{
    None,     // nothing available: say where the picture was saved
    Gnome,    // GSettings org.gnome.desktop.background (GNOME, Ubuntu, Unity, Budgie, …)
    Cinnamon, // GSettings org.cinnamon.desktop.background
    Mate,     // GSettings org.mate.background
    Plasma5,  // plasmashell evaluateScript, with a path that changes at every update
    Plasma6,  // plasmashell evaluateScript; reloads the replaced file by itself
    Xfce,     // xfconf xfce4-desktop /backdrop/…/last-image
    Lxqt,     // pcmanfm-qt setWallpaper, with a path that changes at every update
    Sway,     // sway IPC: output * bg
    Hyprland, // hyprpaper socket: reload
    Portal,   // org.freedesktop.portal.Wallpaper SetWallpaperFile
    X11Root,  // the X root window's pixmap, as feh and hsetroot set it
};

// A stable lower-case name ("gnome", "plasma5", "x11root", …) for logs and tests.
QString wallpaperBackendId(WallpaperBackend backend);

// Which backend applies the wallpaper in this session. Pure: the same description gives the
// same answer.
WallpaperBackend chooseWallpaperBackend(const SessionDescription& session);

// The D-Bus names describeSession() looks for.
QStringList knownDesktopServices();

// Reads the environment, Qt's platform name, the screens and the session bus. The bus is only
// asked when one is configured (DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus), so no bus
// is ever started by asking.
SessionDescription describeSession();
// The same with everything given, for tests.
SessionDescription describeSession(const QProcessEnvironment& env, const QString& qpaPlatform,
                                   const QStringList& screenNames, const QDBusConnection* bus);

} // namespace vernoa
