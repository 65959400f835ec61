#include "core/MonitorWatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vernoa;

TEST(MonitorWatch, ABurstOfNotificationsIsToldOnceWhenItHasSettled)
{
    MonitorWatch watch(std::chrono::milliseconds(50));
    QSignalSpy settled(&watch, &MonitorWatch::settled);
    EXPECT_FALSE(watch.isSettling());
    for (int i = 0; i < 5; ++i)
        watch.noteChange(); // a monitor plugged in: added, primary moved, geometry, …
    EXPECT_TRUE(watch.isSettling());
    EXPECT_EQ(settled.count(), 0); // never while the burst lasts
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_FALSE(settled.wait(200)); // once for the whole burst
    EXPECT_EQ(settled.count(), 1);
    EXPECT_FALSE(watch.isSettling());

    // A later change is told again.
    watch.noteChange();
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settled.count(), 2);
}

TEST(MonitorWatch, ANotificationDuringTheSettleTimeStartsItAgain)
{
    MonitorWatch watch(std::chrono::milliseconds(1000));
    QSignalSpy settled(&watch, &MonitorWatch::settled);
    watch.noteChange();
    // Notifications keep coming for longer than the settle time: nothing is told meanwhile.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(settled.wait(200));
        watch.noteChange();
    }
    EXPECT_EQ(settled.count(), 0);
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settled.count(), 1);
}

TEST(MonitorWatch, TheApplicationsScreensAreFollowed)
{
    MonitorWatch watch(std::chrono::milliseconds(50));
    watch.watchScreens();
    QSignalSpy settled(&watch, &MonitorWatch::settled);
    // The offscreen platform's one screen: its primary-screen notification is one of those
    // the watch follows.
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    emit qGuiApp->primaryScreenChanged(QGuiApplication::primaryScreen());
    EXPECT_TRUE(watch.isSettling());
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settled.count(), 1);
}
