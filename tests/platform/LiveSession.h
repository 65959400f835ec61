#pragma once

// Real parts for the live tests: a private D-Bus daemon, an Xvfb server, fake D-Bus peers on
// a connection of their own in their own thread. Each cleans up after itself.

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace vernoa::test {

// Where a tool is, or empty (then the test skips and says which tool is missing).
QString findTool(const QString& name);

// A private session bus: `dbus-daemon --session --nofork --print-address`, started with the
// given environment (bus-activated services such as xfconfd and dconf-service inherit it).
class PrivateBus
{
public:
    explicit PrivateBus(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // A bus from which no service can be started on demand.
    static std::unique_ptr<PrivateBus> withoutServices(const QString& configDir);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    // A connection for the code under test, closed with the bus.
    QDBusConnection connect(const QString& name);

private:
    PrivateBus(const QProcessEnvironment& env, const QStringList& arguments);
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

// An Xvfb server on a display number it picks itself (-displayfd), kept from resetting.
class XvfbServer
{
public:
    explicit XvfbServer(const QString& screen); // e.g. "640x480x24"
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    QByteArray display() const { return m_display; } // ":N"
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QByteArray m_display;
    QString m_error;
};

// Runs a fake D-Bus peer in a thread of its own with its own connection to `address`, as a
// separate program would: the code under test blocks in its call while the peer answers.
class PeerThread : public QThread
{
public:
    using Factory = std::function<QObject*(QDBusConnection&)>;
    PeerThread(QString address, Factory factory);
    ~PeerThread() override;

    // Starts the thread and waits until the peer is registered; false if it could not be.
    bool startPeer();
    QObject* peer() const { return m_peer; }

protected:
    void run() override;

private:
    QString m_address;
    Factory m_factory;
    QObject* m_peer = nullptr;
    bool m_ready = false;
    QString m_connectionName;
};

} // namespace vernoa::test
