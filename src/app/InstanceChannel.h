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
// decides: two starts at the same moment cannot both win. The running Vernoa keeps its lock
// file open and locked by the system for as long as it runs, so a lock that nobody holds is
// stale whatever it says (empty, damaged, another host's, a PID that another program has now)
// and is cleared, as is a socket left behind by a killed program.
//
// The exchange is one line each way: the start sends "vernoa <word>\n" (see commandWord), the
// running Vernoa acts and answers "ok\n", "unknown\n" for a word it does not know, or
// "ending\n" once it is ending. A start told that the running one ends, or whose connection
// the ending program dropped unanswered, waits for it to go and takes its place.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    enum class Claim
    {
        Delivered, // a running Vernoa took the command; this start is done
        Primary,   // none runs: this start is the one, and listen() comes next
        Failed,    // a Vernoa holds the lock but does not answer, the lock cannot be made, or
                   // there is no safe place for the two (errorText() says which)
    };

    static constexpr int kMaxLineBytes = 64;

    explicit InstanceChannel(InstanceLocation location, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Offers `command` (None is offered as Show) to the running Vernoa, or takes the lock,
    // waiting at most `patience` for a Vernoa that is still starting or is ending.
    Claim claim(InstanceCommand command, std::chrono::milliseconds patience);
    bool isPrimary() const { return m_lock.isLocked(); }
    // Why the last claim or listen failed.
    QString errorText() const { return m_error; }

    // Only after a Primary claim, with the event loop's application in place: serves the
    // commands of later starts through commandReceived.
    bool listen();
    QString serverName() const { return m_location.serverName; }
    // The program is ending: no later start is served any more. A start that is already
    // connected is told so and waits for this one to go; the lock stays until the channel goes.
    void stopServing();

    enum class Delivery
    {
        Delivered,
        NoneListening,
        NoAnswer, // nothing came back in time
        Refused,
        Ending, // the running Vernoa is ending, or ended before it answered
    };
    // Sends one command to the Vernoa listening at `serverName` and waits up to `timeout` for
    // its answer.
    static Delivery deliver(const QString& serverName, InstanceCommand command,
                            std::chrono::milliseconds timeout);

signals:
    // A later start asked for this; the answer is sent once the connected slots return.
    void commandReceived(vernoa::InstanceCommand command);

private:
    bool clearAbandonedLock();
    bool takeLock();
    void serve(QLocalSocket* socket);

    InstanceLocation m_location;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    bool m_ending = false;
    QString m_error;
};

} // namespace vernoa
