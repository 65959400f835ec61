#include "SessionDescription.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

namespace vernoa {

Q_LOGGING_CATEGORY(lcSession, "vernoa.platform.session", QtWarningMsg)

namespace {
const QString kPlasmaShell = QStringLiteral("org.kde.plasmashell");
const QString kGnomeShell = QStringLiteral("org.gnome.Shell");
const QString kCinnamon = QStringLiteral("org.Cinnamon");
const QString kXfdesktop = QStringLiteral("org.xfce.xfdesktop");
const QString kXfconf = QStringLiteral("org.xfce.Xfconf");
const QString kPcmanfm = QStringLiteral("org.pcmanfm.PCManFM");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// Asking a portal that has to be started first can take a moment; a dead one must not hang
// the change.
constexpr int kPortalQueryTimeoutMs = 5000;

bool portalHasWallpaper(const QDBusConnection& bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.Wallpaper") << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kPortalQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcSession) << "no wallpaper portal:" << reply.errorMessage();
        return false;
    }
    const QVariant version = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return version.toUInt() >= 1;
}
} // namespace

bool SessionDescription::hasDesktop(QLatin1String token) const
{
    for (const QString& d : desktops) {
        if (d.compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList knownDesktopServices()
{
    return {kPlasmaShell, kGnomeShell, kCinnamon, kXfdesktop, kXfconf, kPcmanfm, kPortal};
}

QString wallpaperBackendId(WallpaperBackend backend)
{
    switch (backend) {
    case WallpaperBackend::None:
        return QStringLiteral("none");
    case WallpaperBackend::Gnome:
        return QStringLiteral("gnome");
    case WallpaperBackend::Cinnamon:
        return QStringLiteral("cinnamon");
    case WallpaperBackend::Mate:
        return QStringLiteral("mate");
    case WallpaperBackend::Plasma5:
        return QStringLiteral("plasma5");
    case WallpaperBackend::Plasma6:
        return QStringLiteral("plasma6");
    case WallpaperBackend::Xfce:
        return QStringLiteral("xfce");
    case WallpaperBackend::Lxqt:
        return QStringLiteral("lxqt");
    case WallpaperBackend::Sway:
        return QStringLiteral("sway");
    case WallpaperBackend::Hyprland:
        return QStringLiteral("hyprland");
    case WallpaperBackend::Portal:
        return QStringLiteral("portal");
    case WallpaperBackend::X11Root:
        return QStringLiteral("x11root");
    }
    return QStringLiteral("none");
}

WallpaperBackend chooseWallpaperBackend(const SessionDescription& s)
{
    const bool wayland =
        s.waylandDisplay ||
        s.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
        s.qpaPlatform == QLatin1String("wayland");
    const bool x11 = (s.x11Display || s.qpaPlatform == QLatin1String("xcb")) && !wayland;
    const bool portal = s.sessionBus && s.portalWallpaper;
    // Plasma 6 reloads a replaced file under the same path; an unknown version gets the
    // changing path, which works on both.
    const WallpaperBackend plasma =
        s.kdeSessionVersion >= 6 ? WallpaperBackend::Plasma6 : WallpaperBackend::Plasma5;

    // The desktop named in the environment, compared token by token: "Budgie:GNOME" and
    // "ubuntu:GNOME" both end up at the GNOME keys, as those desktops read them.
    for (const QString& raw : s.desktops) {
        const QString t = raw.trimmed().toLower();
        if (t == QLatin1String("kde"))
            return plasma;
        if (t == QLatin1String("gnome") || t == QLatin1String("gnome-flashback") ||
            t == QLatin1String("gnome-classic") || t == QLatin1String("unity") ||
            t == QLatin1String("budgie"))
            return WallpaperBackend::Gnome;
        if (t == QLatin1String("x-cinnamon") || t == QLatin1String("cinnamon"))
            return WallpaperBackend::Cinnamon;
        if (t == QLatin1String("mate"))
            return WallpaperBackend::Mate;
        // Xfce and LXQt run without their desktop window too; then nothing reads their
        // setting and the bare root window is what shows.
        if (t == QLatin1String("xfce")) {
            if (s.owns(kXfdesktop) && s.canReach(kXfconf))
                return WallpaperBackend::Xfce;
            continue;
        }
        if (t == QLatin1String("lxqt")) {
            if (s.owns(kPcmanfm))
                return WallpaperBackend::Lxqt;
            continue;
        }
        if (t == QLatin1String("sway")) {
            if (!s.swaySocket.isEmpty())
                return WallpaperBackend::Sway;
            continue;
        }
        if (t == QLatin1String("hyprland")) {
            if (!s.hyprlandInstance.isEmpty())
                return WallpaperBackend::Hyprland;
            continue;
        }
        if (t == QLatin1String("deepin") || t == QLatin1String("dde")) {
            if (portal)
                return WallpaperBackend::Portal;
            continue;
        }
    }

    // Compositors that left only their socket in the environment.
    if (wayland && !s.swaySocket.isEmpty())
        return WallpaperBackend::Sway;
    if (wayland && !s.hyprlandInstance.isEmpty())
        return WallpaperBackend::Hyprland;

    // A desktop that left no name in the environment (the program was started by a service
    // manager, say) but is on the bus.
    if (s.owns(kPlasmaShell))
        return plasma;
    if (s.owns(kGnomeShell))
        return WallpaperBackend::Gnome;
    if (s.owns(kCinnamon))
        return WallpaperBackend::Cinnamon;
    if (s.owns(kXfdesktop) && s.canReach(kXfconf))
        return WallpaperBackend::Xfce;
    if (s.owns(kPcmanfm))
        return WallpaperBackend::Lxqt;

    // An X session without a known desktop is a window manager on its own (Openbox, i3,
    // Fluxbox, …): the root window is what shows. A portal found there usually belongs to some
    // desktop's backend installed alongside and would write settings nothing on screen reads;
    // it stays the fallback if the root window cannot be set.
    if (x11)
        return WallpaperBackend::X11Root;
    if (portal)
        return WallpaperBackend::Portal;
    return WallpaperBackend::None;
}

SessionDescription describeSession(const QProcessEnvironment& env, const QString& qpaPlatform,
                                   const QStringList& screenNames, const QDBusConnection* bus)
{
    SessionDescription s;
    s.qpaPlatform = qpaPlatform;
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION"}) {
        QString value = env.value(QLatin1String(name)).trimmed();
        // DESKTOP_SESSION is sometimes the path of the session file.
        if (value.contains(QLatin1Char('/')))
            value = QFileInfo(value).completeBaseName();
        s.desktops = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (!s.desktops.isEmpty())
            break;
    }
    s.sessionType = env.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed();
    s.kdeSessionVersion = env.value(QStringLiteral("KDE_SESSION_VERSION")).trimmed().toInt();
    s.x11Display = !env.value(QStringLiteral("DISPLAY")).isEmpty();
    s.waylandDisplay = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    s.swaySocket = env.value(QStringLiteral("SWAYSOCK"));
    s.hyprlandInstance = env.value(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE"));
    s.runtimeDir = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    s.screenNames = screenNames;

    if (bus && bus->isConnected()) {
        if (QDBusConnectionInterface* iface = bus->interface()) {
            s.sessionBus = true;
            const QStringList owned = iface->registeredServiceNames().value();
            const QStringList activatable = iface->activatableServiceNames().value();
            for (const QString& name : knownDesktopServices()) {
                if (owned.contains(name))
                    s.ownedNames << name;
                if (activatable.contains(name))
                    s.activatableNames << name;
            }
            if (s.canReach(kPortal))
                s.portalWallpaper = portalHasWallpaper(*bus);
        }
    }
    qCDebug(lcSession) << "session:" << s.desktops << s.sessionType << "bus" << s.sessionBus
                       << s.ownedNames << "portal" << s.portalWallpaper;
    return s;
}

SessionDescription describeSession()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList screens;
    QString qpa;
    if (qGuiApp) {
        qpa = QGuiApplication::platformName();
        const auto all = QGuiApplication::screens();
        for (const QScreen* screen : all)
            screens << screen->name();
    }
    // Only a configured bus: asking for "the session bus" without one would make libdbus
    // launch a stray one when DISPLAY is set.
    const QString runtimeDir = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const bool busConfigured =
        !env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty() ||
        (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus")));
    if (!busConfigured)
        return describeSession(env, qpa, screens, nullptr);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return describeSession(env, qpa, screens, &bus);
}

} // namespace vernoa
