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
