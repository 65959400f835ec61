#include "TrayIcon.h"

#include "AppIcons.h"
#include "platform/LoginStart.h"
#include "texts/AppTexts.h"

#include <QApplication>
#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace vernoa {

Q_LOGGING_CATEGORY(lcTray, "vernoa.desktop.tray", QtWarningMsg)

namespace {

TrayClick clickOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayClick::Single;
    case QSystemTrayIcon::DoubleClick:
        return TrayClick::Double;
    case QSystemTrayIcon::Context:
        return TrayClick::Context;
    case QSystemTrayIcon::MiddleClick:
        return TrayClick::Middle;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return TrayClick::Other;
}
} // namespace

TrayIcon::TrayIcon(QObject* parent) : TrayIcon(Environment{}, parent) {}

TrayIcon::TrayIcon(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment))
{
    m_recheck.setInterval(kRecheckMilliseconds);
    connect(&m_recheck, &QTimer::timeout, this, &TrayIcon::recheck);
    connect(&m_clicks, &TrayClicks::toggleTimerRequested, this, &TrayIcon::toggleTimerRequested);
    connect(&m_clicks, &TrayClicks::showWindowRequested, this, &TrayIcon::showWindowRequested);
    connect(&m_clicks, &TrayClicks::changeNowRequested, this, &TrayIcon::changeNowRequested);
}

TrayIcon::~TrayIcon()
{
    remove();
}

bool TrayIcon::show()
{
    if (m_added)
        return m_available;
    m_added = true;
    const TraySession session = m_environment.probeSession();
    m_plan = planTray(session);
    qCDebug(lcTray) << "platform" << session.platformName << "status notifier host"
                    << session.statusNotifierHost << "->" << trayPlanName(m_plan);
    if (m_plan != TrayPlan::WaitForHost)
        createIcon();
    m_available = m_icon && m_environment.trayAvailable();
    if (!m_available)
        m_recheck.start();
    return m_available;
}

void TrayIcon::remove()
{
    m_recheck.stop();
    m_clicks.cancelPendingClick();
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
    m_menu.reset();
    m_timerAction = nullptr;
    m_loginStartAction = nullptr;
    m_added = false;
    m_available = false;
}

void TrayIcon::createIcon()
{
    // Qt makes its once-per-process choice between the D-Bus and the XEmbed tray here.
    m_icon = new QSystemTrayIcon(
        m_timerKnown ? AppIcons::timerIcon(m_timerOn) : AppIcons::applicationIcon(), this);
    m_icon->setToolTip(m_toolTip);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::handleActivation);
    if (m_plan == TrayPlan::MenuIcon) {
        buildMenu();
        m_icon->setContextMenu(m_menu.get());
    }
    // No double-click can come from a StatusNotifierItem host, so nothing to wait for there.
    m_clicks.setDeferSingleClick(m_plan != TrayPlan::MenuIcon);
    m_icon->show();
}

void TrayIcon::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* change = m_menu->addAction(QStringLiteral("壁紙を変更"));
    change->setObjectName(QStringLiteral("trayChangeNow"));
    connect(change, &QAction::triggered, this, &TrayIcon::changeNowRequested);

    m_timerAction = m_menu->addAction(QStringLiteral("タイマー有効"));
    m_timerAction->setObjectName(QStringLiteral("trayTimer"));
    m_timerAction->setCheckable(true);
    m_timerAction->setChecked(m_timerOn);
    connect(m_timerAction, &QAction::triggered, this, [this] {
        // The mark follows the schedule, not the click: it moves when setTimerOn reports the
        // new state.
        m_timerAction->setChecked(m_timerOn);
        emit toggleTimerRequested();
    });

    QAction* window = m_menu->addAction(QStringLiteral("ウィンドウを表示"));
    window->setObjectName(QStringLiteral("trayShowWindow"));
    connect(window, &QAction::triggered, this, &TrayIcon::showWindowRequested);

    m_menu->addSeparator();
    if (m_loginStart && m_loginStart->isSupported()) {
        m_loginStartAction = m_menu->addAction(QStringLiteral("ログイン時に起動"));
        m_loginStartAction->setObjectName(QStringLiteral("trayLoginStart"));
        m_loginStartAction->setCheckable(true);
        m_loginStartAction->setChecked(m_loginStart->isEnabled());
        // The entry may be changed behind the program's back (vernoa --autostart, the
        // desktop's own settings): the mark is read again each time the menu opens.
        connect(m_menu.get(), &QMenu::aboutToShow, this,
                [this] { m_loginStartAction->setChecked(m_loginStart->isEnabled()); });
        connect(m_loginStartAction, &QAction::triggered, this, &TrayIcon::toggleLoginStart);
    }
    QAction* quit = m_menu->addAction(QStringLiteral("終了"));
    quit->setObjectName(QStringLiteral("trayQuit"));
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
}

void TrayIcon::toggleLoginStart()
{
    const bool on = !m_loginStart->isEnabled();
    const LoginStart::Result result = m_loginStart->setEnabled(on);
    m_loginStartAction->setChecked(m_loginStart->isEnabled());
    if (result.ok())
        return;
    qCWarning(lcTray) << "start at sign-in" << on << "failed:" << result.where << result.systemText;
    emit loginStartFailed(texts::loginStartFailed(on, result.where, result.systemText));
}

void TrayIcon::setTimerOn(bool on)
{
    if (m_timerKnown && on == m_timerOn)
        return;
    m_timerKnown = true;
    m_timerOn = on;
    if (m_icon)
        m_icon->setIcon(AppIcons::timerIcon(on));
    if (m_timerAction)
        m_timerAction->setChecked(on);
}

void TrayIcon::setToolTip(const QString& text)
{
    // Every setToolTip reaches the tray host (a NewToolTip signal, a Shell_NotifyIcon call),
    // and the countdown often repeats its text.
    if (text == m_toolTip)
        return;
    const QString shown = m_toolTip;
    m_toolTip = text;
    if (!m_icon)
        return;
    m_icon->setToolTip(text);
    // WORKAROUND(XEmbed tray): Qt shows the icon's tooltip itself, with QToolTip, which keeps
    // the text it was opened with; a countdown on screen would stand still until the mouse
    // left the icon and came back. The tip on screen takes the new text where it stands.
    // https://code.qt.io/cgit/qt/qtbase.git/tree/src/widgets/util/qsystemtrayicon_x11.cpp
    if (QWidget* embedded = xembedWidget();
        embedded && QToolTip::isVisible() && QToolTip::text() == shown)
        QToolTip::showText(QCursor::pos(embedded->screen()), text, embedded);
}

QWidget* TrayIcon::xembedWidget() const
{
    // Qt's window for the icon in an XEmbed tray; a D-Bus tray has none (its host draws the
    // tooltip and reads each new text). Qt makes it anew when the tray restarts.
    if (!m_icon || m_plan == TrayPlan::MenuIcon)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

bool TrayIcon::showFailure(const QString& message)
{
    if (!m_icon || !m_available || !QSystemTrayIcon::supportsMessages())
        return false;
    m_icon->showMessage(texts::programTitle(), message, QSystemTrayIcon::Warning);
    return true;
}

void TrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    m_clicks.clicked(clickOf(reason));
}

void TrayIcon::recheck()
{
    if (!m_added)
        return;
    if (!m_icon) {
        const TraySession session = m_environment.probeSession();
        if (planTray(session) == TrayPlan::WaitForHost)
            return;
        m_plan = planTray(session);
        qCDebug(lcTray) << "a tray appeared:" << trayPlanName(m_plan);
        createIcon();
    }
    updateAvailability();
}

void TrayIcon::updateAvailability()
{
    const bool available = m_icon && m_environment.trayAvailable();
    if (available == m_available)
        return;
    m_available = available;
    // Once shown, the icon stays with Qt: the XEmbed icon docks again into a tray that
    // restarts, the D-Bus item registers again with a watcher that returns.
    if (available)
        m_recheck.stop();
    qCDebug(lcTray) << "tray available:" << available;
    emit availabilityChanged(available);
}

} // namespace vernoa
