#pragma once

#include <QObject>

namespace vernoa {

// Tells when the system asks the program to end (a signal, a console close), so the shut-down
// runs without asking and no setting is lost.
class TerminationWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void terminationRequested(int reason);
};

} // namespace vernoa
