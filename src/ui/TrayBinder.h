#pragma once

#include <QObject>
#include <QString>

namespace vernoa {

class AppController;
class TrayIcon;

// Keeps the notification-area icon a mirror of the controller: the timer state in its picture,
// the time to the next change in its tooltip, a failed change told once. Its clicks and menu go
// to the controller. Independent of the main window, which may not have been built.
class TrayBinder : public QObject
{
    Q_OBJECT
public:
    TrayBinder(TrayIcon* tray, AppController* controller, QObject* parent = nullptr);

private:
    void refreshSchedule();
    void refreshProblem();

    TrayIcon* m_tray;
    AppController* m_controller;
    int m_timerIcon = -1; // -1 none yet, 0 off, 1 on
    QString m_toldProblem;
};

} // namespace vernoa
