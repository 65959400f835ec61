/*
 * Decides which global hotkey mechanism the session gets and builds it. describeHotkeySession()
 * gathers facts from the environment, Qt's platform plugin, the X connection and the session bus
 * into a HotkeySession. chooseHotkeyBackend() decides from those facts alone, in a fixed
 * precedence: KGlobalAccel, X11, portal, custom shortcuts, none. createGlobalHotkey() turns the
 * choice into an object, falling back to NoGlobalHotkey with noHotkeyReason(). The portal and
 * custom-shortcut probes run only while the choice so far is None, so the order of steps in
 * describeHotkeySession() matters.
 */
#include "GlobalHotkeyFactory.h"

#include "NoGlobalHotkey.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "CustomShortcutHotkey.h"
#include "KGlobalAccelHotkey.h"
#include "PortalGlobalHotkey.h"
#include "X11GlobalHotkey.h"
// Defined on Unix other than macOS only; it guards every use of the four Unix mechanisms below.
#define VERNOA_HOTKEY_X11_AND_PORTAL 1
#endif
#if defined(Q_OS_WIN)
#include "WindowsGlobalHotkey.h"
#endif

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcHotkeyFactory, "vernoa.platform.hotkey", QtWarningMsg)

bool currentDesktopIsOneOf(const QProcessEnvironment& env, std::initializer_list<const char*> names)
{
    // An unset variable gives an empty list and so false; with "ubuntu:GNOME" and names {"gnome"},
    // the second entry matches after trimming and a case-insensitive compare.
    const QStringList current = env.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& c : current) {
        for (const char* n : names) {
            if (c.trimmed().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString hotkeyBackendId(HotkeyBackend backend)
{
    switch (backend) {
    case HotkeyBackend::None:
        return QStringLiteral("none");
    case HotkeyBackend::X11:
        return QStringLiteral("x11");
    case HotkeyBackend::Portal:
        return QStringLiteral("portal");
    case HotkeyBackend::KGlobalAccel:
        return QStringLiteral("kglobalaccel");
    case HotkeyBackend::CustomShortcut:
        return QStringLiteral("custom-shortcut");
    }
    // Reached only for a value outside the listed enumerators, which then reads as "none".
    return QStringLiteral("none");
}

HotkeyBackend chooseHotkeyBackend(const HotkeySession& s)
{
    const bool wayland = s.waylandSession || s.qpaPlatform == QLatin1String("wayland");
    const bool portal = s.sessionBus && s.portalShortcuts;
    // Worked case: x11Connection true, waylandSession false, sessionBus true and portalShortcuts
    // true give X11, because the X11 test comes before the portal; adding kdeGlobalAccel gives
    // KGlobalAccel.
    if (s.sessionBus && s.kdeGlobalAccel)
        return HotkeyBackend::KGlobalAccel;
    // WORKAROUND(XWayland): a passive key grab succeeds there but only fires while an X11
    // window has the focus (https://github.com/swaywm/sway/issues/6467), so an X connection
    // under Wayland never counts.
    if (!wayland && s.x11Connection)
        return HotkeyBackend::X11;
    if (portal)
        return HotkeyBackend::Portal;
    if (s.customShortcuts)
        return HotkeyBackend::CustomShortcut;
    return HotkeyBackend::None;
}

// Uses the same Wayland test as chooseHotkeyBackend(); every other session without a backend gets
// NoMechanism.
HotkeyReason noHotkeyReason(const HotkeySession& s)
{
    if (s.waylandSession || s.qpaPlatform == QLatin1String("wayland"))
        return HotkeyReason::WaylandWithoutPortal;
    return HotkeyReason::NoMechanism;
}

#ifdef VERNOA_HOTKEY_X11_AND_PORTAL
namespace {

// Running now, or started by the bus when first called.
bool busHasService(const QDBusConnection& bus, const QString& service)
{
    // Precondition: interface() is not null, which the caller checks. An invalid
    // ListActivatableNames reply counts as the service being absent.
    QDBusConnectionInterface* iface = bus.interface();
    if (iface->isServiceRegistered(service).value())
        return true;
    const QDBusReply<QStringList> activatable = iface->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(service);
}

} // namespace
#endif

HotkeySession describeHotkeySession(const QProcessEnvironment& env, const QString& qpaPlatform,
                                    bool x11Connection, const QDBusConnection* bus)
{
    HotkeySession s;
    s.qpaPlatform = qpaPlatform;
    s.x11Connection = x11Connection;
    // Any one of the three signs is enough; XDG_SESSION_TYPE is trimmed and compared
    // case-insensitively.
    s.waylandSession = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                       env.value(QStringLiteral("XDG_SESSION_TYPE"))
                               .trimmed()
                               .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
                       qpaPlatform == QLatin1String("wayland");
#ifdef VERNOA_HOTKEY_X11_AND_PORTAL
    if (bus && bus->isConnected() && bus->interface()) {
        s.sessionBus = true;
        // kdeGlobalAccel is probed only when XDG_CURRENT_DESKTOP names KDE, and sessionBus must
        // also be true for it to be chosen.
        if (currentDesktopIsOneOf(env, {"KDE"}))
            s.kdeGlobalAccel = busHasService(*bus, QStringLiteral("org.kde.kglobalaccel"));
        // Only worth asking where it would be used: a portal that has to be started first
        // costs a moment at start-up.
        if (chooseHotkeyBackend(s) == HotkeyBackend::None)
            s.portalShortcuts = PortalGlobalHotkey::isAvailable(*bus);
    }
    // The desktop's own custom shortcuts (GSettings, no bus needed to tell).
    if (chooseHotkeyBackend(s) == HotkeyBackend::None)
        s.customShortcuts = CustomShortcutHotkey::sessionDesktop(env).has_value();
#else
    Q_UNUSED(bus)
#endif
    qCDebug(lcHotkeyFactory) << "hotkey session:" << s.qpaPlatform << "x11" << s.x11Connection
                             << "wayland" << s.waylandSession << "bus" << s.sessionBus << "portal"
                             << s.portalShortcuts << "kglobalaccel" << s.kdeGlobalAccel
                             << "custom shortcuts" << s.customShortcuts;
    return s;
}

HotkeySession describeHotkeySession()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString qpa;
    bool x11 = false;
    // Without a QGuiApplication, qpa stays empty and x11 false, so only the environment and the
    // bus decide.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qpa = QGuiApplication::platformName();
#if QT_CONFIG(xcb)
        auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
        x11 = native && native->connection();
#else
        Q_UNUSED(app)
#endif
    }
    const QString runtimeDir = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const bool busConfigured =
        !env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty() ||
        (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus")));
    // With no bus configured, sessionBus stays false, and KGlobalAccel and the portal can never be
    // chosen.
    if (!busConfigured)
        return describeHotkeySession(env, qpa, x11, nullptr);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return describeHotkeySession(env, qpa, x11, &bus);
}

std::unique_ptr<GlobalHotkey> createGlobalHotkey(const HotkeySession& session,
                                                 const QDBusConnection* bus, const QString& appId)
{
#if defined(Q_OS_WIN)
    // Windows has one mechanism, RegisterHotKey, in every session.
    Q_UNUSED(session)
    Q_UNUSED(bus)
    Q_UNUSED(appId)
    return std::make_unique<WindowsGlobalHotkey>();
#else
    const HotkeyBackend backend = chooseHotkeyBackend(session);
    qCDebug(lcHotkeyFactory) << "hotkey backend:" << hotkeyBackendId(backend);
#ifdef VERNOA_HOTKEY_X11_AND_PORTAL
    switch (backend) {
    case HotkeyBackend::X11:
        return std::make_unique<X11GlobalHotkey>();
    case HotkeyBackend::Portal: {
        // An empty appId falls back to the desktop-file name.
        const QString id = appId.isEmpty() ? QGuiApplication::desktopFileName() : appId;
        // A null bus means the session bus.
        return std::make_unique<PortalGlobalHotkey>(bus ? *bus : QDBusConnection::sessionBus(), id);
    }
    case HotkeyBackend::KGlobalAccel: {
        // The desktop-file id names the program's component, so System Settings can show the
        // program's icon beside its action; the display name is the name it lists.
        QString component = appId.isEmpty() ? QGuiApplication::desktopFileName() : appId;
        // Fallback chain: appId, then the desktop-file name, then the lower-cased application
        // name, so an application named "Foo" without a desktop-file name gets component "foo".
        if (component.isEmpty())
            component = QCoreApplication::applicationName().toLower();
        return std::make_unique<KGlobalAccelHotkey>(bus ? *bus : QDBusConnection::sessionBus(),
                                                    component,
                                                    QGuiApplication::applicationDisplayName());
    }
    case HotkeyBackend::CustomShortcut:
        // The desktop is read again from the process environment, not from the session passed in;
        // when that names none, Gnome is used.
        return std::make_unique<CustomShortcutHotkey>(
            CustomShortcutHotkey::sessionDesktop(QProcessEnvironment::systemEnvironment())
                .value_or(CustomShortcutHotkey::Desktop::Gnome));
    // None leaves the switch and ends in NoGlobalHotkey below.
    case HotkeyBackend::None:
        break;
    }
#else
    Q_UNUSED(bus)
    Q_UNUSED(appId)
#endif
    return std::make_unique<NoGlobalHotkey>(noHotkeyReason(session));
#endif
}

std::unique_ptr<GlobalHotkey> createGlobalHotkey()
{
    // Uses the session bus and the desktop-file name, the defaults of the other overload.
    return createGlobalHotkey(describeHotkeySession());
}

} // namespace vernoa
