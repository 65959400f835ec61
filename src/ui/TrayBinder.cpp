/*
 * Sends the tray icon's requests to the controller and mirrors the controller's schedule and
 * change problem onto the icon. Both refreshes run once in the constructor so the icon starts
 * current, then again on each matching signal.
 */
#include "TrayBinder.h"

#include "core/AppController.h"
#include "desktop/TrayIcon.h"
#include "schedule/ChangeSchedule.h"

namespace vernoa {

TrayBinder::TrayBinder(TrayIcon* tray, AppController* controller, QObject* parent)
    : QObject(parent), m_tray(tray), m_controller(controller)
{
    connect(tray, &TrayIcon::toggleTimerRequested, controller, &AppController::toggleTimer);
    connect(tray, &TrayIcon::showWindowRequested, controller, &AppController::showWindow);
    connect(tray, &TrayIcon::changeNowRequested, controller, &AppController::changeNow);
    connect(tray, &TrayIcon::quitRequested, controller, [controller] { controller->requestClose(); });
    connect(controller, &AppController::ended, tray, &TrayIcon::remove);
    connect(controller, &AppController::scheduleChanged, this, &TrayBinder::refreshSchedule);
    connect(controller, &AppController::previewChanged, this, &TrayBinder::refreshProblem);
    refreshSchedule();
    refreshProblem();
}

void TrayBinder::refreshSchedule()
{
    const ChangeSchedule& s = m_controller->schedule();
    // Only On counts as on; every other icon state shows as off.
    const int icon = s.icon() == TimerIcon::On ? 1 : 0;
    // m_timerIcon starts at -1, so the first refresh always sets the picture; later ones set it
    // only when it flips.
    if (icon != m_timerIcon) {
        m_timerIcon = icon;
        m_tray->setTimerOn(icon == 1);
    }
    m_tray->setToolTip(s.toolTip());
}

void TrayBinder::refreshProblem()
{
    // A failed change is told once, not on every refresh.
    const QString& problem = m_controller->change().problem();
    if (problem == m_toldProblem)
        return;
    m_toldProblem = problem;
    // An empty problem is remembered but not shown, so the same failure is told again if it
    // returns after a success.
    if (!problem.isEmpty())
        m_tray->showFailure(problem);
}

} // namespace vernoa
