#pragma once

#include "CommandLine.h"
#include "platform/InstanceLocation.h"

#include <QLockFile>
#include <QObject>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace vernoa {

// One Vernoa per user and program folder. A start first offers its command to the running
// Vernoa over a local socket (QLocalServer: a Unix socket here, a named pipe on Windows); when
// none answers, it takes the lock file and becomes the running one. The lock, not the socket,
// decides: two starts at the same moment cannot both win, and a socket or lock left behind by
// a killed program is cleared (the lock names a process that no longer runs).
//
// The exchange is one line each way: the start sends "vernoa <word>\n" (see commandWord), the
// running Vernoa acts and answers "ok\n", or "unknown\n" for a word it does not know.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    enum class Claim
    {
        Delivered, // a running Vernoa took the command; this start is done
        Primary,   // none runs: this start is the one, and listen() comes next
        Failed,    // a Vernoa holds the lock but does not answer, or the lock cannot be made
    };

    static constexpr int kMaxLineBytes = 64;

    explicit InstanceChannel(InstanceLocation location, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Offers `command` (None is offered as Show) to the running Vernoa, or takes the lock,
    // waiting at most `patience` for a Vernoa that is still starting.
    Claim claim(InstanceCommand command, std::chrono::milliseconds patience);
    bool isPrimary() const { return m_lock.isLocked(); }
    // Why the last claim or listen failed.
    QString errorText() const { return m_error; }

    // Only after a Primary claim, with the event loop's application in place: serves the
    // commands of later starts through commandReceived.
    bool listen();
    QString serverName() const { return m_location.serverName; }

    enum class Delivery
    {
        Delivered,
        NoneListening,
        NoAnswer,
        Refused,
    };
    // Sends one command to the Vernoa listening at `serverName` and waits up to `timeout` for
    // its answer.
    static Delivery deliver(const QString& serverName, InstanceCommand command,
                            std::chrono::milliseconds timeout);

signals:
    // A later start asked for this; the answer is sent once the connected slots return.
    void commandReceived(vernoa::InstanceCommand command);

private:
    bool leftByOurPid() const;
    void serve(QLocalSocket* socket);

    InstanceLocation m_location;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    QString m_error;
};

} // namespace vernoa
