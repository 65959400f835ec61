/*
 * Starts and stops the real processes the live tests lean on: a dbus-daemon and an Xvfb server,
 * each of which writes one line (the bus address or the display number) that the wrapper waits up
 * to kStartMs for, plus threads that each host one fake D-Bus peer. An empty line becomes an error
 * text taken from the process's stderr, so isRunning() reduces to a non-empty address or display.
 * Each destructor terminates its process and kills it if it is still alive after five seconds.
 */
#include "LiveSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>
#include <QWaitCondition>

namespace vernoa::test {

namespace {
// Upper bound for a tool to start; reaching it means the tool is broken, not slow.
constexpr int kStartMs = 20000;

// The prefix plus a UUID's 32 hex digits without braces or dashes, so no two calls in the process
// return the same name.
QString uniqueName(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

// Searches PATH first, then a few fixed system directories that PATH often leaves out; empty means
// neither search found the tool.
QString findTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) // sbin and libexec-style places
        path = QStandardPaths::findExecutable(
            name,
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf"),
             QStringLiteral("/usr/libexec")});
    return path;
}

PrivateBus::PrivateBus(const QProcessEnvironment& env)
    : PrivateBus(env, {QStringLiteral("--session")})
{
}

// The config names no service directory, so nothing can be started on demand. The daemon listens
// on a socket in configDir, and the policy lets any client own any name and send or eavesdrop
// anywhere. It runs with the current process environment, not one the caller passes in.
std::unique_ptr<PrivateBus> PrivateBus::withoutServices(const QString& configDir)
{
    const QString config = configDir + QStringLiteral("/bus.conf");
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                              "Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/"
                              "busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=") +
                   QFile::encodeName(configDir) +
                   QByteArray("</listen><policy context=\"default\"><allow send_destination=\"*\" "
                              "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                              "own=\"*\"/></policy></busconfig>\n"));
    }
    file.close();
    return std::unique_ptr<PrivateBus>(new PrivateBus(QProcessEnvironment::systemEnvironment(),
                                                      {QStringLiteral("--config-file=") + config}));
}

PrivateBus::PrivateBus(const QProcessEnvironment& env, const QStringList& arguments)
{
    const QString daemon = findTool(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(daemon, arguments + QStringList{QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
    QDeadlineTimer deadline(kStartMs);
    // Waits for a whole line, not just any bytes, and stops early if the daemon exits, so a daemon
    // that dies at once is reported without waiting the full 20 s.
    while (!m_daemon.canReadLine() && m_daemon.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        m_error = QStringLiteral("dbus-daemon did not start: ") +
                  QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    // Qt hands back the existing connection when a name is reused, so the random suffix makes two
    // connect("sut") calls yield two different connections; each name is kept so the destructor
    // can close it.
    const QString unique = name + uniqueName("-");
    m_connections << unique;
    return QDBusConnection::connectToBus(m_address, unique);
}

XvfbServer::XvfbServer(const QString& screen)
{
    const QString xvfb = findTool(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return;
    }
    // -displayfd 1: the server picks a free display and writes its number to our pipe.
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    QDeadlineTimer deadline(kStartMs);
    while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        m_server.waitForReadyRead(int(deadline.remainingTime()));
    // Xvfb writes the display it picked, e.g. "99\n", which becomes ":99"; no line before the
    // deadline leaves m_display empty and isRunning() false.
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty())
        m_error = QStringLiteral("Xvfb did not start: ") +
                  QString::fromLocal8Bit(m_server.readAllStandardError());
    else
        m_display = ':' + number;
}

XvfbServer::~XvfbServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

namespace {
// Shared by all PeerThread objects: wakeAll() wakes every waiting startPeer(), and each loops on
// its own m_ready, so a wake meant for another thread sends it back to waiting.
QMutex g_peerMutex;
QWaitCondition g_peerReady;
} // namespace

PeerThread::PeerThread(QString address, Factory factory)
    : m_address(std::move(address)), m_factory(std::move(factory)),
      m_connectionName(uniqueName("peer-"))
{
}

PeerThread::~PeerThread()
{
    quit();
    wait();
}

bool PeerThread::startPeer()
{
    // The mutex is taken before start(), and run() sets m_ready under the same mutex, so its wake
    // cannot fall between the flag check and the wait.
    QMutexLocker lock(&g_peerMutex);
    start();
    while (!m_ready)
        g_peerReady.wait(&g_peerMutex);
    return m_peer != nullptr;
}

void PeerThread::run()
{
    {
        QDBusConnection connection = QDBusConnection::connectToBus(m_address, m_connectionName);
        // A failed connection skips the factory and leaves m_peer null, which startPeer() reports
        // as false; the thread still reaches exec() and is ended by the destructor.
        QObject* peer = connection.isConnected() ? m_factory(connection) : nullptr;
        QMutexLocker lock(&g_peerMutex);
        m_peer = peer;
        m_ready = true;
        g_peerReady.wakeAll();
    }
    // Runs until the destructor's quit(); the peer is then deleted and its connection dropped in
    // this thread, the one that created them, before wait() returns.
    exec();
    delete m_peer;
    QDBusConnection::disconnectFromBus(m_connectionName);
}

} // namespace vernoa::test
