#pragma once

#include "platform/TerminationWatcher.h"

class QSocketNotifier;

namespace vernoa {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread (self-pipe), so a close
// requested by the system runs the normal shut-down and no setting is lost.
class UnixSignalWatcher : public TerminationWatcher
{
    Q_OBJECT
public:
    explicit UnixSignalWatcher(QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vernoa
