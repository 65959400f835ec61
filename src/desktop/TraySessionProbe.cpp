// The session probe where Qt has D-Bus (Linux and the other Unix desktops).
#include "TrayPlan.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>

namespace vernoa {

TraySession probeTraySession()
{
    TraySession session;
    session.platformName = QGuiApplication::platformName();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return session;
    // The same question Qt asks, the same way (a property read through the introspected
    // interface), so the two answers agree.
    QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    session.statusNotifierHost =
        host.isValid() && host.property("IsStatusNotifierHostRegistered").toBool();
    return session;
}

} // namespace vernoa
