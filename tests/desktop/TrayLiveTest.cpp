// The tray icon in real tray hosts: trayer (an XEmbed tray) on Xvfb, and a StatusNotifierItem
// host on a private bus. The program side is tray_probe, which wires the icon to a change
// schedule as the application does. Tools that are missing make a test skip; the test command
// installs them all.
#include "FakeTrayHost.h"
#include "QtPrinters.h"
#include "desktop/AppIcons.h"
#include "support/LiveTools.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

const QString kProbeWindow = QStringLiteral("Vernoa tray probe window");

#define REQUIRE_TOOLS(...)                                                                         \
    for (const char* tool : {__VA_ARGS__})                                                         \
        if (findTool(QString::fromLatin1(tool)).isEmpty())                                         \
            GTEST_SKIP() << tool << " is not installed";

class TrayLive : public ::testing::Test
{
protected:
    void startTrayer()
    {
        ASSERT_TRUE(trayer.start(
            findTool(QStringLiteral("trayer")),
            {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
             QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
             QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")},
            x.clientEnvironment()));
    }

    void startProbe(QProcessEnvironment env)
    {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        ASSERT_TRUE(probe.start(QStringLiteral(VERNOA_TRAY_PROBE), {}, env));
        ready = probe.waitForLine(QStringLiteral("ready "));
        ASSERT_FALSE(ready.isEmpty()) << probe.errorOutput().toStdString();
    }

    // Sends a command and returns the answer line starting with `prefix`.
    QString ask(const QString& command, const QString& prefix)
    {
        probe.send(command);
        return probe.waitForLine(prefix);
    }

    quint64 iconWindow()
    {
        return ask(QStringLiteral("winid"), QStringLiteral("winid ")).mid(6).toULongLong();
    }

    bool dockedInTrayer(quint64 window)
    {
        return waitUntil([&] {
            return ancestorNames(x.display(), window).contains(QStringLiteral("\"panel\""));
        });
    }

    // The colour in the middle of the icon window: the middle of the window's screen.
    QRgb iconCentre(quint64 window)
    {
        const QImage shot = grabWindow(x.display(), window);
        return shot.isNull() ? 0 : shot.pixel(shot.rect().center());
    }

    bool iconCentreBecomes(quint64 window, QRgb colour)
    {
        return waitUntil([&] { return iconCentre(window) == colour; });
    }

    void click(const QStringList& arguments)
    {
        const ToolRun run =
            runTool(findTool(QStringLiteral("xdotool")), arguments, x.clientEnvironment());
        ASSERT_EQ(run.exitCode, 0)
            << arguments.join(QLatin1Char(' ')).toStdString() << ": " << run.errors.toStdString();
    }

    // What the probe said since `mark`, once a waiting single click would have fired.
    QStringList linesSince(qsizetype mark)
    {
        settle(1500);
        EXPECT_FALSE(ask(QStringLiteral("ping"), QStringLiteral("pong")).isEmpty());
        QStringList said = probe.lines().mid(mark);
        said.removeAll(QStringLiteral("pong"));
        return said;
    }

    XvfbServer x;
    QTemporaryDir runtime;
    LineProcess trayer;
    LineProcess probe;
    QString ready;
};

} // namespace

TEST_F(TrayLive, TheXEmbedIconDocksChangesColourAndAnswersClicks)
{
    REQUIRE_TOOLS("Xvfb", "trayer", "xwininfo", "xwd", "xdotool");
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    startTrayer();
    // trayer maps its panel once its tray holds the selection the program looks for.
    ASSERT_TRUE(waitUntil(
        [&] { return mapStateOf(x.display(), QStringLiteral("panel")) == "IsViewable"; }));
    startProbe(x.clientEnvironment());
    EXPECT_EQ(ready, QStringLiteral("ready plan=click-icon shown=1 menu=0"));

    const quint64 window = iconWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(dockedInTrayer(window))
        << ancestorNames(x.display(), window).join(' ').toStdString();
    ASSERT_TRUE(iconCentreBecomes(window, AppIcons::kScreenOff));

    const QStringList g = ask(QStringLiteral("geometry"), QStringLiteral("geometry ")).split(' ');
    ASSERT_EQ(g.size(), 5);
    const QPoint centre = QRect(g[1].toInt(), g[2].toInt(), g[3].toInt(), g[4].toInt()).center();
    ASSERT_GT(g[3].toInt(), 0);
    click({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});

    // A left click turns timed changes on: the screen of the icon turns red.
    click({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("toggle")).isEmpty());
    EXPECT_EQ(probe.waitForLine(QStringLiteral("timer ")), QStringLiteral("timer on"));
    EXPECT_TRUE(iconCentreBecomes(window, AppIcons::kScreenOn));

    // A double-click opens the window and leaves timed changes on, without turning them off
    // and on again on the way.
    qsizetype mark = probe.lines().size();
    click({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("show")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return mapStateOf(x.display(), kProbeWindow) == "IsViewable"; }));
    EXPECT_EQ(linesSince(mark), QStringList{QStringLiteral("show")});
    EXPECT_EQ(iconCentre(window), AppIcons::kScreenOn);

    // A right click changes the wallpaper and nothing else.
    mark = probe.lines().size();
    click({QStringLiteral("click"), QStringLiteral("3")});
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("change")).isEmpty());
    EXPECT_EQ(linesSince(mark), QStringList{QStringLiteral("change")});

    // Another left click turns them off again: grey.
    click({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_EQ(probe.waitForLine(QStringLiteral("timer ")), QStringLiteral("timer off"));
    EXPECT_TRUE(iconCentreBecomes(window, AppIcons::kScreenOff));

    // Quitting removes the icon at once.
    probe.send(QStringLiteral("exit"));
    EXPECT_TRUE(probe.waitForExit());
    EXPECT_TRUE(waitUntil([&] { return !windowExists(x.display(), window); }));
}

TEST_F(TrayLive, AnXEmbedTooltipOnScreenFollowsTheCountdown)
{
    REQUIRE_TOOLS("Xvfb", "trayer", "xwininfo", "xdotool");
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    startTrayer();
    ASSERT_TRUE(waitUntil(
        [&] { return mapStateOf(x.display(), QStringLiteral("panel")) == "IsViewable"; }));
    startProbe(x.clientEnvironment());
    const quint64 window = iconWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(dockedInTrayer(window));
    const QStringList g = ask(QStringLiteral("geometry"), QStringLiteral("geometry ")).split(' ');
    ASSERT_EQ(g.size(), 5);
    const QPoint centre = QRect(g[1].toInt(), g[2].toInt(), g[3].toInt(), g[4].toInt()).center();

    // The mouse rests on the icon until its tooltip opens, as a user's would.
    const QString tip = QStringLiteral("tip 1 あと--時間--分--秒後に変更");
    const bool opened = waitUntil([&] {
        click({QStringLiteral("mousemove"), QString::number(centre.x() - 1),
               QString::number(centre.y())});
        click({QStringLiteral("mousemove"), QString::number(centre.x()),
               QString::number(centre.y())});
        settle(1500);
        return ask(QStringLiteral("tip"), QStringLiteral("tip ")) == tip;
    });
    ASSERT_TRUE(opened) << ask(QStringLiteral("tip"), QStringLiteral("tip ")).toStdString();

    // Each second's text shows in the open tip, the mouse not moving.
    for (const char* countdown : {"9分59秒", "9分58秒", "9分57秒"}) {
        const QString text = QStringLiteral("あと%1後に変更").arg(QString::fromUtf8(countdown));
        probe.send(QStringLiteral("tooltip ") + text);
        EXPECT_EQ(ask(QStringLiteral("tip"), QStringLiteral("tip ")),
                  QStringLiteral("tip 1 ") + text);
    }
}

TEST_F(TrayLive, ATrayStartedAfterTheProgramStillGetsTheIcon)
{
    REQUIRE_TOOLS("Xvfb", "trayer", "xwininfo");
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    startProbe(x.clientEnvironment());
    // No tray: the program is told, so it shows its window instead of starting hidden.
    EXPECT_EQ(ready, QStringLiteral("ready plan=click-icon shown=0 menu=0"));
    startTrayer();
    EXPECT_EQ(probe.waitForLine(QStringLiteral("available ")), QStringLiteral("available 1"));
    const quint64 window = iconWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(dockedInTrayer(window))
        << ancestorNames(x.display(), window).join(' ').toStdString();
}

namespace {

// The countdown as the tooltip shows it: "あと4分30秒後に変更".
bool isCountdownToolTip(const QString& text)
{
    static const QRegularExpression countdown(
        QStringLiteral("^あと(\\d+時間)?(\\d+分)?(\\d+秒)?後に変更$"));
    return countdown.match(text).hasMatch() && text != QStringLiteral("あと後に変更");
}

MenuEntry entryLabelled(const MenuEntry& root, const QString& label)
{
    for (const MenuEntry& e : root.children)
        if (e.label() == label)
            return e;
    return {};
}

} // namespace

TEST_F(TrayLive, AStatusNotifierHostGetsAnItemWithAMenuThatReachesEveryAction)
{
    REQUIRE_TOOLS("Xvfb", "dbus-daemon");
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    FakeTrayHost host(bus.address());
    ASSERT_TRUE(host.isReady());

    QProcessEnvironment env = x.clientEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    startProbe(env);
    EXPECT_EQ(ready, QStringLiteral("ready plan=menu-icon shown=1 menu=1"));
    ASSERT_TRUE(waitUntil([&] { return host.itemRegistered(); }));
    ASSERT_TRUE(host.watchItemSignals());

    // What the panel shows: the grey window, the dashes, and a menu.
    EXPECT_EQ(host.toolTipTitle(), QStringLiteral("あと--時間--分--秒後に変更"));
    const QImage grey = host.iconPixmap(32);
    ASSERT_FALSE(grey.isNull());
    EXPECT_EQ(grey.pixel(AppIcons::screenRect(32).center()), AppIcons::kScreenOff);
    EXPECT_EQ(host.menuPath(), QStringLiteral("/MenuBar"));
    const MenuEntry menu = host.menuLayout();
    QStringList labels;
    for (const MenuEntry& e : menu.children)
        labels << (e.isSeparator() ? QStringLiteral("-") : e.label());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("壁紙を変更"), QStringLiteral("タイマー有効"),
                                   QStringLiteral("ウィンドウを表示"), QStringLiteral("-"),
                                   QStringLiteral("終了")}));

    // "壁紙を変更" changes the wallpaper.
    ASSERT_TRUE(host.clickMenuEntry(entryLabelled(menu, QStringLiteral("壁紙を変更")).id));
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("change")).isEmpty());

    // "タイマー有効" turns timed changes on: red picture, a countdown in the tooltip.
    ASSERT_TRUE(host.clickMenuEntry(entryLabelled(menu, QStringLiteral("タイマー有効")).id));
    EXPECT_EQ(probe.waitForLine(QStringLiteral("timer ")), QStringLiteral("timer on"));
    EXPECT_TRUE(waitUntil([&] {
        const QImage red = host.iconPixmap(32);
        return !red.isNull() && red.pixel(AppIcons::screenRect(32).center()) == AppIcons::kScreenOn;
    }));
    EXPECT_TRUE(waitUntil([&] { return isCountdownToolTip(host.toolTipTitle()); }))
        << host.toolTipTitle().toStdString();
    const MenuEntry checked = entryLabelled(host.menuLayout(), QStringLiteral("タイマー有効"));
    EXPECT_EQ(checked.properties.value(QStringLiteral("toggle-state")).toInt(), 1);

    // "ウィンドウを表示" opens the window.
    ASSERT_TRUE(host.clickMenuEntry(entryLabelled(menu, QStringLiteral("ウィンドウを表示")).id));
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("show")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return mapStateOf(x.display(), kProbeWindow) == "IsViewable"; }));

    // The host's own click messages: Activate is a left click and toggles at once (no
    // double-click will follow it), ContextMenu is a right click.
    ASSERT_TRUE(host.call(QStringLiteral("Activate"), {0, 0}));
    EXPECT_EQ(probe.waitForLine(QStringLiteral("timer "), 3000), QStringLiteral("timer off"));
    ASSERT_TRUE(host.call(QStringLiteral("ContextMenu"), {0, 0}));
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("change")).isEmpty());

    // With the timer off the tooltip stays put; repeated texts do not reach the host again.
    EXPECT_TRUE(waitUntil(
        [&] { return host.toolTipTitle() == QStringLiteral("あと--時間--分--秒後に変更"); }));
    settle(300);
    const int before = host.newToolTips();
    for (const char* text : {"same", "same", "same", "other", "other"})
        probe.send(QStringLiteral("tooltip ") + QString::fromLatin1(text));
    EXPECT_FALSE(ask(QStringLiteral("ping"), QStringLiteral("pong")).isEmpty());
    EXPECT_EQ(host.toolTipTitle(), QStringLiteral("other")); // also a round trip after the signals
    settle(200);
    EXPECT_EQ(host.newToolTips() - before, 2);

    // A failed change is told through the desktop's notifications.
    EXPECT_EQ(ask(QStringLiteral("fail 壁紙を変更できませんでした"), QStringLiteral("failure ")),
              QStringLiteral("failure shown"));
    ASSERT_TRUE(waitUntil([&] { return !host.notifications().shown.isEmpty(); }));
    EXPECT_EQ(host.notifications().shown.constFirst().summary, QStringLiteral("ヴェルノア"));
    EXPECT_EQ(host.notifications().shown.constFirst().body,
              QStringLiteral("壁紙を変更できませんでした"));

    // "終了" ends the program, and its item leaves the bus.
    ASSERT_TRUE(host.clickMenuEntry(entryLabelled(menu, QStringLiteral("終了")).id));
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("quit")).isEmpty());
    EXPECT_TRUE(probe.waitForExit());
    EXPECT_TRUE(waitUntil([&] { return !host.itemOnBus(); }));
}
