/*
 * Keeps one SessionDescription made by the describe function: current() makes it on first use and
 * after each invalidate(), and returns the kept copy in between. A screen being added or removed,
 * or an owner change of a watched desktop service on the bus, calls invalidate(). The bus watcher
 * is made at most once and then kept.
 */
#include "SessionWatch.h"

#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QScreen>

namespace vernoa {

SessionWatch::SessionWatch(Describe describe, std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), m_describe(std::move(describe)), m_bus(std::move(bus))
{
    if (!m_describe)
        m_describe = [] {
            return describeSession();
        };
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &SessionWatch::invalidate);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &SessionWatch::invalidate);
    }
}

SessionWatch::~SessionWatch() = default;

const SessionDescription& SessionWatch::current()
{
    if (!m_session) {
        m_session = m_describe();
        // Counts only real descriptions, never the calls that return the kept copy.
        ++m_descriptions;
        // With no bus given and a session that reports no session bus, no watcher is made; the
        // check runs again at each later description while m_watcher is still null.
        if (!m_watcher && (m_bus || m_session->sessionBus))
            watch(m_bus ? *m_bus : QDBusConnection::sessionBus());
    }
    return *m_session;
}

void SessionWatch::watch(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return;
    m_watcher = std::make_unique<QDBusServiceWatcher>();
    m_watcher->setConnection(bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_watcher->setWatchedServices(knownDesktopServices());
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            &SessionWatch::invalidate);
}

} // namespace vernoa
