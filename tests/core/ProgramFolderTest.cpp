#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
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

// A save killed between writing its temporary and renaming it leaves the temporary behind. At
// start the program removes those of its two files, and nothing that only looks like one.
TEST(ProgramFolder, TemporariesLeftByInterruptedSavesAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const ProgramFolder folder{dir.path(), true, {}};
    const auto makeFile = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("x");
    };

    QStringList stale = {"Vernoa.ini.aBcDeF",    "WallPaper.bmp.QwErTy", "Vernoa.ini.ABCDEf",
                         "WallPaper.bmp.zzzzZz", "Vernoa.ini.xYzzYx",    "WallPaper.bmp.AbCdeF"};
    // Qt still names its temporaries so: the file's name, a dot and six letters.
    for (int i = 0; i < 5; ++i) {
        QTemporaryFile temporary(folder.filePath("Vernoa.ini"));
        ASSERT_TRUE(temporary.open());
        EXPECT_TRUE(QRegularExpression(R"(^Vernoa\.ini\.[A-Za-z]{6}$)")
                        .match(QFileInfo(temporary.fileName()).fileName())
                        .hasMatch())
            << temporary.fileName().toStdString();
    }
    const QStringList kept = {
        "Vernoa.ini", "WallPaper.bmp", "Vernoa.ini.bak", "Vernoa.ini.aBcDe1", "Vernoa.ini.aBcDeFg",
        "Vernoa.ini.aBcDe", "vernoa.ini.aBcDeF", "WALLPAPER.BMP.aBcDeF", "Vernoa.iniXaBcDeF",
        "xVernoa.ini.aBcDeF", "Vernoa.ini.aBcDeF~", "Vernoa.ini.aBcDe\u00e9", "Vernoa.ini.aBc-eF",
        "Vernoa.ini..aBcDeF", "Other.ini.aBcDeF", "WallPaper.jpg.aBcDeF", ".Vernoa.ini.aBcDeF",
        "notes.txt",
        // A user's own copies, named as a person names them.
        "Vernoa.ini.backup", "Vernoa.ini.BACKUP", "WallPaper.bmp.Before", "WallPaper.bmp.better"};
    for (const QString& name : stale + kept) {
        if (!QFileInfo::exists(folder.filePath(name)))
            makeFile(folder.filePath(name));
    }
    // A folder and a link by a temporary's name are not Qt's temporaries either.
    ASSERT_TRUE(QDir(dir.path()).mkdir("WallPaper.bmp.FoLdEr"));
    makeFile(elsewhere.filePath("target"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target"), folder.filePath("Vernoa.ini.LiNkEd")));

    QStringList removed = folder.removeStaleTemporaries();
    removed.sort();
    stale.sort();
    EXPECT_EQ(removed, stale);
    QStringList left =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = kept + QStringList{"WallPaper.bmp.FoLdEr", "Vernoa.ini.LiNkEd"};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("target")));

    // Nothing left to remove the second time.
    EXPECT_TRUE(folder.removeStaleTemporaries().isEmpty());
}
