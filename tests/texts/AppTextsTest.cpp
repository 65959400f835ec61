#include "texts/AppTexts.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vernoa;

// The settings file's messages name the file and carry the system's own words.
TEST(AppTexts, SettingsFileMessagesNameTheFile)
{
    const QString path = QStringLiteral("/home/ゆき/.local/share/Vernoa/Vernoa.ini");
    const QString system = QStringLiteral("Permission denied");
    EXPECT_EQ(texts::settingsUnreadable(path, system),
              "設定ファイル " + path + " を読めません: " + system);
    EXPECT_EQ(texts::settingsNotOverwritten(path),
              "設定ファイル " + path + " を読めなかったため、上書きしません。");
    EXPECT_EQ(texts::settingsNotSaved(path, system),
              "設定ファイル " + path + " を保存できません: " + system);
}

// A folder the browser could not open is named as the user knows it; nothing when it could.
TEST(AppTexts, FolderProblemsNameTheFolder)
{
    using Kind = FolderBrowser::Problem::Kind;
    const QString folder = QStringLiteral("/media/ゆき/写真 %1");
    EXPECT_EQ(texts::folderProblem({Kind::Missing, folder}),
              "フォルダ " + QDir::toNativeSeparators(folder) + " が見つかりません。");
    EXPECT_EQ(texts::folderProblem({Kind::Unreadable, folder}),
              "フォルダ " + QDir::toNativeSeparators(folder) + " を読めません。");
    EXPECT_TRUE(texts::folderProblem({Kind::None, folder}).isEmpty());
}

// Starting at sign-in: which way failed, then where and the system's words, each on its line.
TEST(AppTexts, LoginStartFailureSaysWhichWayWhereAndWhy)
{
    EXPECT_EQ(texts::loginStartFailed(true, "/home/u/.config/autostart/x.desktop", "Read-only"),
              "ログイン時に起動するよう設定できませんでした。\n"
              "/home/u/.config/autostart/x.desktop\nRead-only");
    EXPECT_EQ(texts::loginStartFailed(false, {}, {}), "ログイン時の起動を取り消せませんでした。");
}

// Some settings not stored: their keys, in order, after the sentence.
TEST(AppTexts, PartlySavedSettingsNameTheKeys)
{
    EXPECT_EQ(texts::settingsPartlyNotSaved({"A", "B"}), "設定の一部を保存できませんでした: A, B");
}
