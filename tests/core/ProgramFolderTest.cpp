#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(ProgramFolder, AnInstalledProgramUsesTheDataFolderEvenWhereItCouldWrite)
{
    // As root runs /usr/bin/vernoa: the bin folder is writable, the package's entry beside it.
    QTemporaryDir dir;
    const QString exeDir = dir.filePath("usr/bin");
    const QString dataDir = dir.filePath("home/.local/share/Vernoa");
    ASSERT_TRUE(QDir().mkpath(exeDir));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("usr/share/applications")));
    QFile entry(dir.filePath("usr/share/applications/io.github.vernoa.Vernoa.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    const ProgramFolder folder = ProgramFolder::choose(exeDir, dataDir);
    EXPECT_EQ(folder.path, dataDir);
    EXPECT_FALSE(folder.portable);
}

TEST(ProgramFolder, AnExecutableFolderWhoseNameCannotBeUsedIsToldAndTheDataFolderUsed)
{
    QTemporaryDir dir;
    const QString dataDir = dir.filePath("data/Vernoa");
    // A folder named "caf\xE9" in Latin-1, as Qt hands its name over: with U+FFFD for the byte.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9";
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    const QString asQtSeesIt = QFile::decodeName(raw);
    ASSERT_TRUE(asQtSeesIt.contains(QChar(0xFFFD)));

    const ProgramFolder folder = ProgramFolder::choose(asQtSeesIt, dataDir);
    EXPECT_EQ(folder.path, dataDir);
    EXPECT_FALSE(folder.portable);
    EXPECT_EQ(folder.notice,
              QStringLiteral("プログラムのフォルダ %1 は、名前に扱えない文字を含むため使えません。"
                             "設定と壁紙は %2 に保存します。")
                  .arg(asQtSeesIt, dataDir));

    // A folder that is there but takes no files is an installed program: nothing to tell.
    QFile file(dir.filePath("not-a-folder"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(ProgramFolder::choose(file.fileName(), dataDir).notice.isEmpty());
    EXPECT_TRUE(ProgramFolder::choose(dir.path(), dataDir).notice.isEmpty());
}
