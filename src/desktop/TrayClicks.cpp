#include "TrayClicks.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStyleHints>

namespace vernoa {

Q_LOGGING_CATEGORY(lcTrayClicks, "vernoa.desktop.tray.clicks", QtWarningMsg)

namespace {
// The second press of a double-click reaches us through the tray host; allow for its trip.
constexpr int kDeliveryAllowance = 100;
} // namespace

TrayClicks::TrayClicks(QObject* parent) : QObject(parent)
{
    m_pending.setObjectName(QStringLiteral("pendingClick"));
    m_pending.setSingleShot(true);
    m_pending.setInterval(defaultDeferral());
    connect(&m_pending, &QTimer::timeout, this, &TrayClicks::commitPendingClick);
}

int TrayClicks::defaultDeferral()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() + kDeliveryAllowance;
}

void TrayClicks::setDeferSingleClick(bool defer)
{
    m_defer = defer;
    if (!defer)
        commitPendingClick();
}

void TrayClicks::setDeferral(int milliseconds)
{
    m_pending.setInterval(milliseconds);
}

void TrayClicks::clicked(TrayClick click)
{
    qCDebug(lcTrayClicks) << "click" << static_cast<int>(click) << "pending" << hasPendingClick();
    switch (click) {
    case TrayClick::Single:
        if (!m_defer) {
            emit toggleTimerRequested();
            return;
        }
        // Two single clicks further apart than a double-click: the first one counts too.
        commitPendingClick();
        m_waiting = true;
        m_pending.start();
        return;
    case TrayClick::Double:
        if (hasPendingClick())
            cancelPendingClick();
        else
            emit toggleTimerRequested(); // undoes the toggle of the double-click's first press
        emit showWindowRequested();
        return;
    case TrayClick::Context:
        emit changeNowRequested();
        return;
    case TrayClick::Middle:
    case TrayClick::Other:
        return;
    }
}

void TrayClicks::commitPendingClick()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_pending.stop();
    emit toggleTimerRequested();
}

void TrayClicks::cancelPendingClick()
{
    m_waiting = false;
    m_pending.stop();
}

} // namespace vernoa
