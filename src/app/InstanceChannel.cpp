#include "InstanceChannel.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <cstdlib>

namespace vernoa {

Q_LOGGING_CATEGORY(lcInstance, "vernoa.app.instance", QtWarningMsg)

namespace {
constexpr auto kConnectTimeout = std::chrono::milliseconds(500);
// A running Vernoa answers once it has acted: a change composes a screen-sized picture, a quit
// writes the settings.
constexpr std::chrono::milliseconds kAnswerTimeout{20000};
// A connection that sends no complete line in this time is dropped.
constexpr int kIdleMilliseconds = 5000;
// A lock file is made first and locked and written a moment later: an empty one younger than
// this may be one that its maker is still writing.
constexpr qint64 kLockBeingMadeMilliseconds = 2000;
const QByteArray kGreeting = QByteArrayLiteral("vernoa ");
const QByteArray kOk = QByteArrayLiteral("ok\n");
const QByteArray kUnknown = QByteArrayLiteral("unknown\n");
const QByteArray kEnding = QByteArrayLiteral("ending\n");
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
    if (m_server)
        m_server->close();
}

InstanceChannel::Delivery InstanceChannel::deliver(const QString& serverName,
                                                   InstanceCommand command,
                                                   std::chrono::milliseconds timeout)
{
    // Only a socket of this user's own is spoken to: whoever else listens there would hear
    // every command and could answer that it was done.
    if (isForeignFile(serverName))
        return Delivery::NoneListening;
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
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            answer += socket.readAll();
            if (answer.contains('\n'))
                break;
            // Closed with no answer: the program ended while the command was on its way, and
            // did not act on it.
            if (socket.state() != QLocalSocket::ConnectedState)
                return Delivery::Ending;
            return Delivery::NoAnswer;
        }
        answer += socket.readAll();
    }
    if (answer == kOk)
        return Delivery::Delivered;
    if (answer == kEnding)
        return Delivery::Ending;
    return Delivery::Refused;
}

InstanceChannel::Claim InstanceChannel::claim(InstanceCommand command,
                                              std::chrono::milliseconds patience)
{
    m_error.clear();
    if (!m_location.isUsable()) {
        m_error = m_location.error;
        return Claim::Failed;
    }
    const QDeadlineTimer deadline(patience);
    bool ending = false;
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
        case Delivery::Ending:
            // It lets go of its lock as it goes: this start waits for that and then runs the
            // command itself, as when none runs.
            ending = true;
            break;
        case Delivery::NoneListening:
            break;
        }
        // What another user placed here is no lock of ours, and is not kept.
        if (isForeignFile(m_location.lockFile) && !QFile::remove(m_location.lockFile)) {
            m_error = QStringLiteral("the lock file %1 belongs to another user and cannot be "
                                     "removed")
                          .arg(m_location.lockFile);
            return Claim::Failed;
        }
        if (takeLock())
            return Claim::Primary;
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot create the lock file %1").arg(m_location.lockFile);
            return Claim::Failed;
        }
        if (clearAbandonedLock())
            continue;
        // A Vernoa holds the lock but does not listen: it is starting, or ending.
        if (deadline.hasExpired()) {
            m_error = ending ? QStringLiteral("the running Vernoa is ending but still holds %1")
                                   .arg(m_location.lockFile)
                             : QStringLiteral("another Vernoa holds %1 but does not answer")
                                   .arg(m_location.lockFile);
            return Claim::Failed;
        }
        QThread::msleep(100);
    }
}

bool InstanceChannel::takeLock()
{
    if (!m_lock.tryLock(0))
        return false;
    // What it says is the holder's own business.
    QFile::setPermissions(m_location.lockFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Nobody answers and the lock was free (or its holder is gone): whatever socket is left
    // belongs to a program that ended without removing it.
    QLocalServer::removeServer(m_location.serverName);
    return true;
}

bool InstanceChannel::clearAbandonedLock()
{
    // A running Vernoa holds its lock file locked (flock on Unix, an open handle on Windows)
    // until it ends, and the system lets go of it when the program dies. So a lock file that
    // nobody holds is left over, whatever it says: empty, damaged, another host's, or naming
    // a PID that another program, another folder's Vernoa or this very one, has now.
    // removeStaleLockFile removes it only when it can take that hold itself.
    const QFileInfo lock(m_location.lockFile);
    if (!lock.exists() && !lock.isSymLink())
        return true; // its holder ended meanwhile
    if (lock.size() == 0) {
        const qint64 age = std::abs(lock.lastModified().msecsTo(QDateTime::currentDateTime()));
        if (age < kLockBeingMadeMilliseconds)
            return false;
    }
    return m_lock.removeStaleLockFile();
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

void InstanceChannel::stopServing()
{
    m_ending = true;
    if (!m_server)
        return;
    // Connections already made, those the system holds for the server too, are answered;
    // closing the server refuses the next ones.
    bool timedOut = false;
    do {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    } while (m_server->waitForNewConnection(0, &timedOut) && !timedOut);
    m_server->close();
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
        if (m_ending) {
            // Too late for this program to act: the start waits for it to go and acts itself.
            socket->write(kEnding);
            socket->disconnectFromServer();
            return;
        }
        std::optional<InstanceCommand> command;
        if (line.startsWith(kGreeting))
            command = commandFromWord(QString::fromLatin1(line.mid(kGreeting.size())));
        if (!command) {
            qCWarning(lcInstance) << "unknown request" << line;
            socket->write(kUnknown);
            socket->disconnectFromServer();
            return;
        }
        qCDebug(lcInstance) << "request" << commandWord(*command);
        // The answer comes after the action, so the start that asked knows it is done; the
        // socket may be gone by then (the action ran a nested event loop).
        QPointer<QLocalSocket> guard(socket);
        emit commandReceived(*command);
        if (guard) {
            guard->write(kOk);
            guard->flush();
            guard->disconnectFromServer();
        }
    });
}

} // namespace vernoa
