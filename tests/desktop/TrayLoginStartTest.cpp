// The tray menu's "ログイン時に起動": where the system can start programs at sign-in, a
// checkable item that writes and removes the real autostart entry (in a configuration folder
// of the test's own) and shows the entry's state, also when it was changed from outside.
#include "QtPrinters.h"
#include "desktop/TrayIcon.h"
#include "platform/dummy/NoLoginStart.h"
#include "platform/linux/XdgAutostart.h"

#include <QAction>
#include <QFile>
#include <QLoggingCategory>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vernoa;

namespace {
TrayIcon::Environment statusNotifierSession()
{
    return {[] {
                return TraySession{QStringLiteral("xcb"), true};
            },
            [] {
                return true;
            }};
}

const bool kQuietTrayFallback = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect.warning=false"));
    return true;
}();
} // namespace

TEST(TrayLoginStart, TheItemStandsBeforeQuitAndFollowsTheEntry)
{
    QTemporaryDir config;
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/vernoa"));
    TrayIcon tray(statusNotifierSession());
    tray.setLoginStart(&autostart);
    tray.show();
    ASSERT_TRUE(tray.hasMenu());
    QStringList texts;
    for (const QAction* a : tray.menu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("壁紙を変更"), QStringLiteral("タイマー有効"),
                                  QStringLiteral("ウィンドウを表示"), QStringLiteral("-"),
                                  QStringLiteral("ログイン時に起動"), QStringLiteral("終了")}));

    auto* item = tray.menu()->findChild<QAction*>(QStringLiteral("trayLoginStart"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());

    QSignalSpy failures(&tray, &TrayIcon::loginStartFailed);
    item->trigger();
    EXPECT_TRUE(QFile::exists(autostart.entryPath()));
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(QFile::exists(autostart.entryPath()));
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(failures.count(), 0);

    // Turned on from the command line meanwhile: the menu shows it when it opens.
    ASSERT_TRUE(autostart.setEnabled(true).ok());
    emit tray.menu()->aboutToShow();
    EXPECT_TRUE(item->isChecked());
}

TEST(TrayLoginStart, AFailureIsToldAndTheMarkStaysTrue)
{
    QTemporaryDir config;
    // A file where the autostart folder should be: the entry cannot be written.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/vernoa"));
    TrayIcon tray(statusNotifierSession());
    tray.setLoginStart(&autostart);
    tray.show();
    auto* item = tray.menu()->findChild<QAction*>(QStringLiteral("trayLoginStart"));
    ASSERT_NE(item, nullptr);

    QSignalSpy failures(&tray, &TrayIcon::loginStartFailed);
    item->trigger();
    ASSERT_EQ(failures.count(), 1);
    const QString message = failures.at(0).at(0).toString();
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("ログイン時に起動するよう設定できませんでした。")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(autostart.entryPath())) << message.toStdString();
    EXPECT_FALSE(item->isChecked());
}

TEST(TrayLoginStart, NoItemWhereTheSystemCannotStartPrograms)
{
    NoLoginStart none;
    TrayIcon tray(statusNotifierSession());
    tray.setLoginStart(&none);
    tray.show();
    ASSERT_TRUE(tray.hasMenu());
    EXPECT_EQ(tray.menu()->findChild<QAction*>(QStringLiteral("trayLoginStart")), nullptr);
}
