/*
 * Tests of MainWindowHost, which builds the main window only when the controller first asks for it
 * to be shown, and of TrayBinder, which keeps a tray icon's tooltip following the controller's
 * schedule with or without a window. Each test writes settings into the rig, builds the host or
 * binders, and then calls load(), so the objects under test are connected before start-up state is
 * pushed. Time moves only when the rig's fake clock is set forward and the schedule is ticked by
 * hand.
 */
#include "ui/MainWindowHost.h"
#include "desktop/TrayIcon.h"
#include "support/ControllerRig.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBinder.h"
#include "ui/TrayBinder.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

// Points the settings at the rig's picture folder and selects entry 1. `more` is appended after a
// newline, so it must hold whole lines ending in "\n". The tests below expect makePictures to
// provide two entries.
void storePictures(Rig& rig, const QByteArray& more = {})
{
    const QString pics = rig.makePictures();
    rig.writeSettings("[Main]\nWallDir=" + pics.toUtf8() + "\nNowWallPaper=1\n" + more);
}

} // namespace

TEST(MainWindowHost, AHiddenStartBuildsNoWindowUntilItIsShown)
{
    Rig rig;
    storePictures(rig);
    // Both nulls are passed for the host's other two arguments; nothing is built until the
    // controller asks.
    MainWindowHost host(rig.controller.get(), nullptr, nullptr);
    rig.controller->load();
    EXPECT_EQ(host.window(), nullptr);

    // Opened later, the window shows the state as it is by then.
    rig.controller->showWindow();
    // showWindow() is what makes the host build the window; it then shows the state at that
    // moment, row 1 as stored.
    MainWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->fileList()->count(), 2);
    EXPECT_EQ(window->fileList()->currentRow(), 1);
    EXPECT_FALSE(window->previewBox()->pixmap().isNull());
    EXPECT_EQ(window->resolutionLabel()->text(), "現在の解像度 : 1024X768   24ビット");

    // Hidden again it stays built, and keeps following the controller.
    rig.controller->minimised();
    EXPECT_EQ(host.window(), window);
    EXPECT_FALSE(window->isVisible());
    // A selection made while the window is hidden still reaches it, so the binder stays connected
    // after hiding.
    rig.controller->selectEntry(0);
    EXPECT_EQ(window->fileList()->currentRow(), 0);
}

TEST(MainWindowHost, TheFirstRunBuildsAndShowsTheWindow)
{
    Rig rig;
    MainWindowHost host(rig.controller.get(), nullptr, nullptr);
    rig.controller->load();
    ASSERT_NE(host.window(), nullptr);
    EXPECT_TRUE(host.window()->isVisible());
}

// ChangeTimer=5 minutes and a clock moved 30 seconds give 5:00 - 0:30 = 4 minutes 30 seconds left,
// which is the tooltip expected.
TEST(TrayBinder, TheIconFollowsTheTimerWithoutAWindow)
{
    Rig rig;
    storePictures(rig, "EnableTimer=1\nChangeTimer=5\n");
    // The Environment takes two functions, here a session named "xcb" with false and a plain
    // false; the test only needs the icon to exist.
    TrayIcon tray(TrayIcon::Environment{[] { return TraySession{QStringLiteral("xcb"), false}; },
                                        [] { return false; }});
    TrayBinder binder(&tray, rig.controller.get());
    rig.controller->load();
    rig.clock.moment = rig.clock.moment.addSecs(30);
    rig.controller->schedule().tick();
    EXPECT_EQ(tray.toolTip(), QStringLiteral("あと4分30秒後に変更"));

    // The icon's own click turns timed changes off, and the icon says so.
    emit tray.toggleTimerRequested();
    // The tray's request turns the schedule's timer off, and with no due time the tooltip shows
    // dashes.
    EXPECT_FALSE(rig.controller->schedule().isTimerEnabled());
    EXPECT_EQ(tray.toolTip(), QStringLiteral("あと--時間--分--秒後に変更"));
}

TEST(TrayBinder, WithNothingToChangeWindowAndIconShowTheDashesPastTheDueMoment)
{
    // An empty picture folder: the due change is tried at every tick and changes nothing.
    Rig rig;
    const QString empty = rig.dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    rig.writeSettings("[Main]\nWallDir=" + empty.toUtf8() + "\nEnableTimer=1\nChangeTimer=1\n");
    TrayIcon tray(TrayIcon::Environment{[] { return TraySession{QStringLiteral("xcb"), false}; },
                                        [] { return false; }});
    TrayBinder trayBinder(&tray, rig.controller.get());
    MainWindow window;
    MainWindowBinder windowBinder(&window, rig.controller.get());
    rig.controller->load();
    const QDateTime start = rig.clock.moment;

    // ChangeTimer=1 puts the due change 60 seconds after the start. At 30 s the remainder is 60 -
    // 30 = 30 seconds, shown as "30秒" alone; at 60 s the text is empty, and every later tick shows
    // dashes. The tooltip wraps the same text as the window's label.
    const struct
    {
        int seconds; // after the start
        const char* remaining;
    } kTicks[] = {{30, "30秒"},
                  {60, ""},
                  {61, "--時間--分--秒"},
                  {90, "--時間--分--秒"},
                  {3600, "--時間--分--秒"}};
    for (const auto& t : kTicks) {
        SCOPED_TRACE(t.seconds);
        // Each tick is placed from the fixed start, not from the previous tick, so the table's
        // seconds are absolute.
        rig.clock.moment = start.addSecs(t.seconds);
        rig.controller->schedule().tick();
        const QString remaining = QString::fromUtf8(t.remaining);
        EXPECT_EQ(window.remainingLabel()->text(), remaining);
        EXPECT_EQ(tray.toolTip(), QStringLiteral("あと") + remaining + QStringLiteral("後に変更"));
    }
}
