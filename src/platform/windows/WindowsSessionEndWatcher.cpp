/*
 * Turns WM_ENDSESSION, received through Qt's native event filter, into a single
 * terminationRequested signal per session end. The filter is installed by the constructor and
 * removed by the destructor, both on the running application. m_ending remembers that the signal
 * was already sent, because every window of the program gets the message.
 */
#include "WindowsSessionEndWatcher.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <windows.h>

namespace vernoa {

Q_LOGGING_CATEGORY(lcSessionEnd, "vernoa.platform.windows.session", QtWarningMsg)

WindowsSessionEndWatcher::WindowsSessionEndWatcher(QObject* parent) : TerminationWatcher(parent)
{
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

WindowsSessionEndWatcher::~WindowsSessionEndWatcher()
{
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WindowsSessionEndWatcher::nativeEventFilter(const QByteArray& eventType, void* message,
                                                 qintptr* result)
{
    // These are the event types Qt gives native Windows messages; anything else is passed on
    // untouched.
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_ENDSESSION)
        return false;
    // m_ending is cleared so that a later, real session end signals again.
    if (msg->wParam == FALSE) {
        // Another program said no: the session goes on, and so does Vernoa.
        m_ending = false;
        return false;
    }
    // Only the first window's message emits; the windows after it find m_ending set.
    if (!m_ending) {
        m_ending = true;
        qCDebug(lcSessionEnd) << "the session ends; lParam" << Qt::hex << msg->lParam;
        emit terminationRequested(WM_ENDSESSION);
    }
    // Zero is what Windows expects back from a handled WM_ENDSESSION; returning true keeps Qt from
    // handling it further.
    if (result)
        *result = 0;
    return true;
}

} // namespace vernoa
