#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vernoa;

TEST(ProgramFolder, TheExecutablesFolderWhenWritableElseTheDataFolder)
{
    QTemporaryDir dir;
    const QString exeDir = dir.filePath("bin");
    const QString dataDir = dir.filePath("data/Vernoa");
    ASSERT_TRUE(QDir().mkpath(exeDir));

    const ProgramFolder portable = ProgramFolder::choose(exeDir, dataDir);
    EXPECT_EQ(portable.path, exeDir);
    EXPECT_TRUE(portable.portable);
    EXPECT_EQ(portable.settingsFile(), exeDir + "/Vernoa.ini");
    EXPECT_EQ(portable.wallpaperFile(), exeDir + "/WallPaper.bmp");
    EXPECT_FALSE(QDir(dataDir).exists());
    // The write probe leaves nothing behind.
    EXPECT_TRUE(QDir(exeDir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // An executable folder that cannot take files (here: it is not a folder at all).
    QFile file(dir.filePath("not-a-folder"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const ProgramFolder installed = ProgramFolder::choose(file.fileName(), dataDir);
    EXPECT_EQ(installed.path, dataDir);
    EXPECT_FALSE(installed.portable);
    EXPECT_TRUE(QDir(dataDir).exists());
}
