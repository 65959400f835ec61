#pragma once

#include "SessionDescription.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace vernoa {

// The session's description, kept between changes: describing it asks the bus which desktop
// services are there and the portal which version it has, calls that can block the window for
// seconds. It is described at first use and again once a desktop service comes or goes on the
// bus (a desktop started after the program, a shell restarted) or a screen is added or removed.
class SessionWatch : public QObject
{
    Q_OBJECT
public:
    using Describe = std::function<SessionDescription()>;
    // `describe` tells the session as it is now; `bus` is where the desktop services are
    // watched (the process's session bus, when the session has one, by default).
    explicit SessionWatch(Describe describe = {}, std::optional<QDBusConnection> bus = {},
                          QObject* parent = nullptr);
    ~SessionWatch() override;

    const SessionDescription& current();
    // Forget the description: the next use describes the session again.
    void invalidate() { m_session.reset(); }
    // How many times the session was described (for tests and benchmarks).
    int descriptions() const { return m_descriptions; }

private:
    void watch(const QDBusConnection& bus);

    Describe m_describe;
    std::optional<QDBusConnection> m_bus;
    std::optional<SessionDescription> m_session;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    int m_descriptions = 0;
};

} // namespace vernoa
