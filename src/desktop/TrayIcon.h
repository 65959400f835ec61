#pragma once

#include "TrayClicks.h"
#include "TrayPlan.h"

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace vernoa {

class LoginStart;

// The notification-area icon: added once, its picture and tooltip kept up to date, removed at
// exit; its clicks and its menu turned into the program's requests.
//
// How it shows depends on the session (see TrayPlan):
// - Windows and the XEmbed trays: no menu; a left click toggles timed changes (after the
//   double-click time, see TrayClicks), a double-click opens the window, a right click
//   changes the wallpaper.
// - A D-Bus StatusNotifierItem host: the same clicks where they arrive, plus a menu with
//   "壁紙を変更" (first), "タイマー有効", "ウィンドウを表示" and "終了", because these hosts
//   never report a double-click and mostly keep the right click for the menu. Where the system
//   can start programs at sign-in, a checkable "ログイン時に起動" stands before "終了".
// - No tray: show() reports it, so the window is shown instead of starting hidden. A tray that
//   appears later still gets the icon: the XEmbed icon docks by itself, and while no tray is
//   there the session is checked again every two seconds; availabilityChanged tells when the
//   icon becomes visible.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    // Seams for tests; the defaults ask the real session and Qt.
    struct Environment
    {
        std::function<TraySession()> probeSession = probeTraySession;
        std::function<bool()> trayAvailable = [] {
            return QSystemTrayIcon::isSystemTrayAvailable();
        };
    };

    static constexpr int kRecheckMilliseconds = 2000;

    explicit TrayIcon(QObject* parent = nullptr);
    explicit TrayIcon(Environment environment, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Where the menu's "ログイン時に起動" reads and sets the start at sign-in; set before show().
    void setLoginStart(LoginStart* loginStart) { m_loginStart = loginStart; }

    // Adds the icon, once; later calls only report. Returns whether a tray shows it now; when
    // not, the caller shows the window.
    bool show();
    // Removes the icon at once (the end of the shut-down sequence).
    void remove();

    bool isAdded() const { return m_added; }
    bool isAvailable() const { return m_available; }
    TrayPlan plan() const { return m_plan; }
    bool hasMenu() const { return m_menu != nullptr; }
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* systemTrayIcon() const { return m_icon; }
    TrayClicks& clicks() { return m_clicks; }

    // The picture of the timer state (101 off, 102 on) and the menu's check mark. Until the
    // first call the icon is the application icon.
    void setTimerOn(bool on);
    // Handed on to the tray only when the text differs from the last one. A tooltip that is
    // on screen shows the new text at once.
    void setToolTip(const QString& text);
    QString toolTip() const { return m_toolTip; }

    // Tells the user something went wrong (a change that failed) in a balloon or desktop
    // notification. Returns false where the tray cannot show one; the caller then shows it
    // another way.
    bool showFailure(const QString& message);

public slots:
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    // Looks again for a tray while none shows the icon (run every two seconds meanwhile).
    void recheck();

signals:
    void toggleTimerRequested();
    void showWindowRequested();
    void changeNowRequested();
    void quitRequested();
    // Turning the start at sign-in on or off failed; the text says why, for the user.
    void loginStartFailed(const QString& message);
    // The icon became visible in a tray, or stopped being.
    void availabilityChanged(bool available);

private:
    void createIcon();
    void buildMenu();
    void toggleLoginStart();
    void updateAvailability();
    QWidget* xembedWidget() const;

    Environment m_environment;
    TrayClicks m_clicks{this};
    QTimer m_recheck{this};
    QSystemTrayIcon* m_icon = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_timerAction = nullptr;
    QAction* m_loginStartAction = nullptr;
    LoginStart* m_loginStart = nullptr;
    TrayPlan m_plan = TrayPlan::WaitForHost;
    QString m_toolTip;
    bool m_added = false;
    bool m_available = false;
    bool m_timerKnown = false;
    bool m_timerOn = false;
};

} // namespace vernoa
