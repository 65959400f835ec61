#include "InstanceChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QVariant>

namespace vernoa {

Q_LOGGING_CATEGORY(lcInstance, "vernoa.app.instance", QtWarningMsg)

namespace {
constexpr auto kConnectTimeout = std::chrono::milliseconds(500);
// A running Vernoa answers once it has acted: a change composes a screen-sized picture, a quit
// writes the settings.
constexpr std::chrono::milliseconds kAnswerTimeout{20000};
// A connection that sends no complete line in this time is dropped.
constexpr int kIdleMilliseconds = 5000;
const QByteArray kGreeting = QByteArrayLiteral("vernoa ");

// The lock files the channels of this process hold. A lock file that names this process but
// is not among them was left by an earlier program that had the same PID.
QMutex g_heldMutex;
QSet<QString> g_held;
} // namespace

InstanceChannel::InstanceChannel(InstanceLocation location, QObject* parent)
    : QObject(parent), m_location(std::move(location)), m_lock(m_location.lockFile)
{
    // The lock is held for the program's whole run: only a holder that no longer runs makes
    // it stale, never its age.
    m_lock.setStaleLockTime(0);
}

InstanceChannel::~InstanceChannel()
{
    if (m_lock.isLocked()) {
        const QMutexLocker locker(&g_heldMutex);
        g_held.remove(m_location.lockFile);
    }
    if (m_server)
        m_server->close();
}

InstanceChannel::Delivery InstanceChannel::deliver(const QString& serverName,
                                                   InstanceCommand command,
                                                   std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(static_cast<int>(kConnectTimeout.count())))
        return Delivery::NoneListening;
    const InstanceCommand sent = command == InstanceCommand::None ? InstanceCommand::Show : command;
    socket.write(kGreeting + commandWord(sent).toLatin1() + '\n');
    const QDeadlineTimer deadline(timeout);
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= kMaxLineBytes) {
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return Delivery::NoAnswer;
        answer += socket.readAll();
    }
    return answer == QByteArrayLiteral("ok\n") ? Delivery::Delivered : Delivery::Refused;
}

InstanceChannel::Claim InstanceChannel::claim(InstanceCommand command,
                                              std::chrono::milliseconds patience)
{
    m_error.clear();
    const QDeadlineTimer deadline(patience);
    while (true) {
        switch (deliver(m_location.serverName, command, kAnswerTimeout)) {
        case Delivery::Delivered:
            return Claim::Delivered;
        case Delivery::NoAnswer:
            m_error = QStringLiteral("the running Vernoa did not answer");
            return Claim::Failed;
        case Delivery::Refused:
            m_error = QStringLiteral("the running Vernoa refused the command");
            return Claim::Failed;
        case Delivery::NoneListening:
            break;
        }
        if (m_lock.tryLock(0)) {
            {
                const QMutexLocker locker(&g_heldMutex);
                g_held.insert(m_location.lockFile);
            }
            // Nobody answers and the lock was free (or its holder is gone): whatever socket is
            // left belongs to a program that ended without removing it.
            QLocalServer::removeServer(m_location.serverName);
            return Claim::Primary;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot create the lock file %1").arg(m_location.lockFile);
            return Claim::Failed;
        }
        // A lock that names this very process, and that no channel of it holds, is left from
        // a program that had our PID: a new PID namespace, or Wine's server started again,
        // hands out the same numbers.
        if (leftByOurPid() && m_lock.removeStaleLockFile())
            continue;
        // A Vernoa holds the lock but does not listen yet: it is starting.
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("another Vernoa holds %1 but does not answer")
                          .arg(m_location.lockFile);
            return Claim::Failed;
        }
        QThread::msleep(100);
    }
}

bool InstanceChannel::leftByOurPid() const
{
    qint64 holder = 0;
    if (!m_lock.getLockInfo(&holder, nullptr, nullptr) ||
        holder != QCoreApplication::applicationPid())
        return false;
    const QMutexLocker locker(&g_heldMutex);
    return !g_held.contains(m_location.lockFile);
}

bool InstanceChannel::listen()
{
    if (!isPrimary()) {
        m_error = QStringLiteral("not the running Vernoa");
        return false;
    }
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }
    if (m_server->isListening())
        return true;
    if (!m_server->listen(m_location.serverName)) {
        m_error = m_server->errorString();
        qCWarning(lcInstance) << "cannot listen at" << m_location.serverName << m_error;
        return false;
    }
    return true;
}

void InstanceChannel::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start(kIdleMilliseconds);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->property("answered").toBool())
            return;
        QByteArray line = socket->peek(kMaxLineBytes + 1);
        const qsizetype end = line.indexOf('\n');
        if (end < 0) {
            // Nothing of ours is that long.
            if (line.size() > kMaxLineBytes)
                socket->abort();
            return;
        }
        line.truncate(end);
        socket->read(end + 1);
        socket->setProperty("answered", true);
        std::optional<InstanceCommand> command;
        if (line.startsWith(kGreeting))
            command = commandFromWord(QString::fromLatin1(line.mid(kGreeting.size())));
        if (!command) {
            qCWarning(lcInstance) << "unknown request" << line;
            socket->write(QByteArrayLiteral("unknown\n"));
            socket->disconnectFromServer();
            return;
        }
        qCDebug(lcInstance) << "request" << commandWord(*command);
        // The answer comes after the action, so the start that asked knows it is done; the
        // socket may be gone by then (the action ran a nested event loop).
        QPointer<QLocalSocket> guard(socket);
        emit commandReceived(*command);
        if (guard) {
            guard->write(QByteArrayLiteral("ok\n"));
            guard->flush();
            guard->disconnectFromServer();
        }
    });
}

} // namespace vernoa
