/*
 * Tests the TrayIcon adapter without a real tray. FakeSession answers the adapter's two
 * environment queries: the session's platform and StatusNotifierHost flag, and whether Qt sees a
 * tray. It also counts how often the session is probed. From those answers the adapter picks a
 * plan (ClickIcon, MenuIcon or WaitForHost), creates a QSystemTrayIcon or not, and routes menu
 * actions and activations into its request signals. Later tests change the fake's answers and call
 * recheck to model a tray that appears after start, and check that state set early reaches the
 * icon once it exists.
 */
#include "desktop/TrayIcon.h"
#include "QtPrinters.h"
#include "desktop/AppIcons.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vernoa;

namespace {

// The session and Qt's answer, as a test sets them.
struct FakeSession
{
    TraySession session{QStringLiteral("xcb"), false};
    bool trayAvailable = true;
    int probes = 0;

    TrayIcon::Environment environment()
    {
        // Both callbacks capture this, so the fake must outlive the TrayIcon built from it; each
        // test declares the fake first. Only the session query is counted.
        return {[this] {
                    ++probes;
                    return session;
                },
                [this] {
                    return trayAvailable;
                }};
    }
};

QRgb screenPixelOf(const QIcon& icon)
{
    // Renders the icon at 32 pixels and samples the centre of the screen area AppIcons defines,
    // where the on and off colours are compared.
    const QImage image = icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    return image.pixel(AppIcons::screenRect(32).center());
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// The offscreen platform has no tray; Qt's XEmbed fallback complains once per icon that it
// cannot watch for one. The tests give the adapter its answers themselves.
const bool kQuietTrayFallback = [] {
    // Runs once when the test binary loads, before any test. setFilterRules replaces any rules
    // that were set earlier.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect.warning=false"));
    return true;
}();

} // namespace

TEST(TrayIcon, ShowsOnceAndReportsWhetherATrayShowsIt)
{
    // Only the platform and the host flag choose the plan. xcb or windows without a host gives a
    // click icon, which is shown only when Qt reports a tray. A host gives a menu icon. Wayland
    // without a host creates nothing and reports false.
    const struct
    {
        const char* platform;
        bool host;
        bool available;
        TrayPlan plan;
        bool shown;
        bool menu;
    } cases[] = {
        {"xcb", false, true, TrayPlan::ClickIcon, true, false},
        {"xcb", false, false, TrayPlan::ClickIcon, false, false},
        {"xcb", true, true, TrayPlan::MenuIcon, true, true},
        {"windows", false, true, TrayPlan::ClickIcon, true, false},
        {"wayland", false, true, TrayPlan::WaitForHost, false, false},
    };
    for (const auto& c : cases) {
        FakeSession fake;
        fake.session = {QString::fromLatin1(c.platform), c.host};
        fake.trayAvailable = c.available;
        TrayIcon tray(fake.environment());
        EXPECT_EQ(tray.show(), c.shown) << c.platform;
        EXPECT_EQ(tray.show(), c.shown) << c.platform; // a second call only reports
        // Two show() calls still probe the session only once.
        EXPECT_EQ(fake.probes, 1) << c.platform;
        EXPECT_EQ(tray.plan(), c.plan) << c.platform;
        EXPECT_EQ(tray.hasMenu(), c.menu) << c.platform;
        // An icon exists for every plan except WaitForHost, and it is visible even when no tray
        // shows it, as in the second case.
        EXPECT_EQ(tray.systemTrayIcon() != nullptr, c.plan != TrayPlan::WaitForHost) << c.platform;
        if (tray.systemTrayIcon()) {
            EXPECT_TRUE(tray.systemTrayIcon()->isVisible()) << c.platform;
        }
        // Only a menu icon gives up waiting for a double-click.
        EXPECT_EQ(tray.clicks().defersSingleClick(), !c.menu) << c.platform;
    }
}

TEST(TrayIcon, TheMenuOffersEveryActionWithChangingFirst)
{
    FakeSession fake;
    fake.session.statusNotifierHost = true;
    TrayIcon tray(fake.environment());
    tray.setTimerOn(false);
    tray.show();
    ASSERT_TRUE(tray.hasMenu());
    // The adapter's menu is installed as the icon's context menu, so the host and the test see the
    // same actions.
    EXPECT_EQ(tray.systemTrayIcon()->contextMenu(), tray.menu());
    EXPECT_EQ(menuTexts(tray.menu()),
              (QStringList{QStringLiteral("壁紙を変更"), QStringLiteral("タイマー有効"),
                           QStringLiteral("ウィンドウを表示"), QStringLiteral("-"),
                           QStringLiteral("終了")}));

    const struct
    {
        const char* action;
        const char* signal;
    } cases[] = {
        {"trayChangeNow", SIGNAL(changeNowRequested())},
        {"trayTimer", SIGNAL(toggleTimerRequested())},
        {"trayShowWindow", SIGNAL(showWindowRequested())},
        {"trayQuit", SIGNAL(quitRequested())},
    };
    // Actions are found by object name. Triggering one must emit its own signal and none of the
    // other three.
    for (const auto& c : cases) {
        auto* action = tray.menu()->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        QSignalSpy wanted(&tray, c.signal);
        QSignalSpy toggles(&tray, &TrayIcon::toggleTimerRequested);
        QSignalSpy windows(&tray, &TrayIcon::showWindowRequested);
        QSignalSpy changes(&tray, &TrayIcon::changeNowRequested);
        QSignalSpy quits(&tray, &TrayIcon::quitRequested);
        action->trigger();
        EXPECT_EQ(wanted.count(), 1) << c.action;
        EXPECT_EQ(toggles.count() + windows.count() + changes.count() + quits.count(), 1)
            << c.action;
    }
}

TEST(TrayIcon, TheTimerItemShowsTheScheduleNotTheClick)
{
    FakeSession fake;
    fake.session.statusNotifierHost = true;
    TrayIcon tray(fake.environment());
    tray.show();
    auto* timer = tray.menu()->findChild<QAction*>(QStringLiteral("trayTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isCheckable());
    tray.setTimerOn(true);
    EXPECT_TRUE(timer->isChecked());
    timer->trigger(); // asks; the owner answers with setTimerOn
    // The check mark stays on after trigger; only setTimerOn changes it.
    EXPECT_TRUE(timer->isChecked());
    tray.setTimerOn(false);
    EXPECT_FALSE(timer->isChecked());
}

TEST(TrayIcon, ThePictureFollowsTheTimerState)
{
    FakeSession fake;
    TrayIcon tray(fake.environment());
    tray.show();
    QSystemTrayIcon* icon = tray.systemTrayIcon();
    ASSERT_NE(icon, nullptr);
    // Before the state is known: the application icon, neither grey nor red.
    EXPECT_NE(screenPixelOf(icon->icon()), AppIcons::kScreenOff);
    EXPECT_NE(screenPixelOf(icon->icon()), AppIcons::kScreenOn);
    const struct
    {
        bool on;
        QRgb screen;
    } steps[] = {{true, AppIcons::kScreenOn},
                 {false, AppIcons::kScreenOff},
                 {false, AppIcons::kScreenOff},
                 {true, AppIcons::kScreenOn}};
    // Repeating false checks that setting the same state again keeps the off picture.
    for (const auto& s : steps) {
        tray.setTimerOn(s.on);
        EXPECT_EQ(screenPixelOf(icon->icon()), s.screen) << s.on;
    }
}

TEST(TrayIcon, AStateSetBeforeTheIconIsAddedIsWhatItShows)
{
    FakeSession fake;
    TrayIcon tray(fake.environment());
    tray.setTimerOn(true);
    tray.setToolTip(QStringLiteral("あと10分後に変更"));
    // The timer state and tooltip were stored before show() and are applied when the icon is
    // created.
    tray.show();
    ASSERT_NE(tray.systemTrayIcon(), nullptr);
    EXPECT_EQ(screenPixelOf(tray.systemTrayIcon()->icon()), AppIcons::kScreenOn);
    EXPECT_EQ(tray.systemTrayIcon()->toolTip(), QStringLiteral("あと10分後に変更"));
}

TEST(TrayIcon, ClicksReachTheProgramAsRequests)
{
    // A click icon holds a Trigger until the double-click time runs out, so without commit nothing
    // is requested. A DoubleClick with nothing waiting asks for a toggle and the window. A menu
    // icon toggles on Trigger at once. A middle click asks for nothing, and Context asks for a
    // change on both kinds of icon.
    const struct
    {
        bool menuHost;
        QSystemTrayIcon::ActivationReason reason;
        bool commit; // the double-click time runs out afterwards
        int toggles, windows, changes;
    } cases[] = {
        {false, QSystemTrayIcon::Trigger, false, 0, 0, 0},
        {false, QSystemTrayIcon::Trigger, true, 1, 0, 0},
        {false, QSystemTrayIcon::DoubleClick, false, 1, 1, 0},
        {false, QSystemTrayIcon::Context, false, 0, 0, 1},
        {false, QSystemTrayIcon::MiddleClick, true, 0, 0, 0},
        {true, QSystemTrayIcon::Trigger, false, 1, 0, 0},
        {true, QSystemTrayIcon::Context, false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        FakeSession fake;
        fake.session.statusNotifierHost = c.menuHost;
        TrayIcon tray(fake.environment());
        tray.show();
        QSignalSpy toggles(&tray, &TrayIcon::toggleTimerRequested);
        QSignalSpy windows(&tray, &TrayIcon::showWindowRequested);
        QSignalSpy changes(&tray, &TrayIcon::changeNowRequested);
        // What the host reports arrives through the icon's own signal.
        emit tray.systemTrayIcon()->activated(c.reason);
        // commitPendingClick plays the double-click time running out.
        if (c.commit)
            tray.clicks().commitPendingClick();
        EXPECT_EQ(toggles.count(), c.toggles) << c.reason << ' ' << c.menuHost;
        EXPECT_EQ(windows.count(), c.windows) << c.reason << ' ' << c.menuHost;
        EXPECT_EQ(changes.count(), c.changes) << c.reason << ' ' << c.menuHost;
    }
}

TEST(TrayIcon, ADoubleClickOnAClickTrayLeavesTheTimerAsItWas)
{
    FakeSession fake;
    TrayIcon tray(fake.environment());
    tray.show();
    QSignalSpy toggles(&tray, &TrayIcon::toggleTimerRequested);
    QSignalSpy windows(&tray, &TrayIcon::showWindowRequested);
    tray.handleActivation(QSystemTrayIcon::Trigger);
    tray.handleActivation(QSystemTrayIcon::DoubleClick);
    // The DoubleClick replaced the waiting single, so committing afterwards finds nothing to
    // toggle.
    tray.clicks().commitPendingClick();
    EXPECT_EQ(toggles.count(), 0);
    EXPECT_EQ(windows.count(), 1);
}

TEST(TrayIcon, ATrayThatAppearsLaterGetsTheIcon)
{
    // Wayland without a tray at start: nothing is created (Qt would settle on "no D-Bus tray"
    // for the whole run); once a StatusNotifierWatcher with a host shows up, the icon follows.
    FakeSession fake;
    fake.session = {QStringLiteral("wayland"), false};
    TrayIcon tray(fake.environment());
    tray.setTimerOn(true);
    tray.setToolTip(QStringLiteral("あと9分59秒後に変更"));
    QSignalSpy availability(&tray, &TrayIcon::availabilityChanged);
    EXPECT_FALSE(tray.show());
    // Rechecking while there is still no host creates nothing and emits no availability change.
    tray.recheck();
    EXPECT_EQ(tray.systemTrayIcon(), nullptr);
    EXPECT_EQ(availability.count(), 0);

    fake.session.statusNotifierHost = true;
    // Once there is a host, the recheck creates a menu icon, emits availabilityChanged(true) once,
    // and applies the state and tooltip stored while waiting.
    tray.recheck();
    ASSERT_NE(tray.systemTrayIcon(), nullptr);
    EXPECT_EQ(tray.plan(), TrayPlan::MenuIcon);
    EXPECT_TRUE(tray.hasMenu());
    EXPECT_TRUE(tray.isAvailable());
    ASSERT_EQ(availability.count(), 1);
    EXPECT_TRUE(availability.at(0).at(0).toBool());
    EXPECT_EQ(screenPixelOf(tray.systemTrayIcon()->icon()), AppIcons::kScreenOn);
    EXPECT_EQ(tray.systemTrayIcon()->toolTip(), QStringLiteral("あと9分59秒後に変更"));
}

TEST(TrayIcon, AnXEmbedTrayThatAppearsLaterIsReported)
{
    FakeSession fake;
    fake.trayAvailable = false;
    TrayIcon tray(fake.environment());
    QSignalSpy availability(&tray, &TrayIcon::availabilityChanged);
    EXPECT_FALSE(tray.show());
    // The icon exists already; Qt docks it when a tray takes the selection.
    ASSERT_NE(tray.systemTrayIcon(), nullptr);
    // With no change in Qt's answer there is no signal; only the switch to true emits one.
    tray.recheck();
    EXPECT_EQ(availability.count(), 0);
    fake.trayAvailable = true;
    tray.recheck();
    EXPECT_TRUE(tray.isAvailable());
    ASSERT_EQ(availability.count(), 1);
    EXPECT_TRUE(availability.at(0).at(0).toBool());
}

TEST(TrayIcon, TheToolTipIsHandedOnOnlyWhenItChanges)
{
    FakeSession fake;
    TrayIcon tray(fake.environment());
    tray.show();
    QSystemTrayIcon* icon = tray.systemTrayIcon();
    tray.setToolTip(QStringLiteral("あと5分後に変更"));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("あと5分後に変更"));
    // Something else wrote the tooltip behind the adapter's back; the same text again does
    // not reach the icon, a new one does.
    icon->setToolTip(QStringLiteral("marker"));
    // The adapter compares against the last text it handed on, not the icon's current tooltip, so
    // the repeat is dropped.
    tray.setToolTip(QStringLiteral("あと5分後に変更"));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("marker"));
    tray.setToolTip(QStringLiteral("あと4分59秒後に変更"));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("あと4分59秒後に変更"));
}

TEST(TrayIcon, RemovingTakesTheIconAwayAtOnce)
{
    FakeSession fake;
    TrayIcon tray(fake.environment());
    tray.show();
    QPointer<QSystemTrayIcon> icon = tray.systemTrayIcon();
    ASSERT_FALSE(icon.isNull());
    // A Trigger leaves a single click waiting. remove() deletes the icon at once, so the QPointer
    // goes null, and drops that click.
    tray.handleActivation(QSystemTrayIcon::Trigger);
    tray.remove();
    EXPECT_TRUE(icon.isNull());
    EXPECT_FALSE(tray.isAdded());
    EXPECT_FALSE(tray.clicks().hasPendingClick()); // no toggle after the program ended
}

TEST(TrayIcon, AFailureNeedsATrayThatShowsMessages)
{
    FakeSession fake;
    fake.session = {QStringLiteral("wayland"), false};
    TrayIcon tray(fake.environment());
    // Wayland without a host has no icon, and the test expects the failure message to be refused
    // with false.
    tray.show();
    EXPECT_FALSE(tray.showFailure(QStringLiteral("壁紙を変更できませんでした")));
}
