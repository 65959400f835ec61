#pragma once

#include "platform/TerminationWatcher.h"

#include <QAbstractNativeEventFilter>

namespace vernoa {

// The end of the Windows session (sign-out, shut-down, restart): when Windows sends
// WM_ENDSESSION to the program's windows after every program agreed to WM_QUERYENDSESSION,
// terminationRequested() runs the shut-down at once, without a question, before the handler
// returns: Windows may end the process as soon as it has. Each window of the program gets
// the message; the shut-down runs once per session end. A session end that another program
// cancelled (WM_ENDSESSION with FALSE) changes nothing.
//
// WM_QUERYENDSESSION itself is left to Qt, which answers yes and asks the program to save its
// data first (QGuiApplication::commitDataRequest).
class WindowsSessionEndWatcher : public TerminationWatcher, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Installs itself on the running QCoreApplication.
    explicit WindowsSessionEndWatcher(QObject* parent = nullptr);
    ~WindowsSessionEndWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_ending = false;
};

} // namespace vernoa
