/*
 * Tests how canvasFiles turns a program folder and its monitors into wallpaper file paths and a
 * desk rectangle, and how removeStaleCanvasFiles deletes only the canvas files of monitors that
 * have gone. Each test builds monitors with the helpers, asks canvasFiles for a WallpaperFiles,
 * and checks its fields or passes it to removeStaleCanvasFiles over a temporary folder of prepared
 * files. In every case the primary monitor's canvas is WallPaper.bmp, and each other monitor's
 * name is turned into an @ suffix that is made unique.
 */
#include "core/CanvasFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace vernoa;

namespace {

// The third Monitor field is 1 for every monitor here; only the name, the geometry and the primary
// flag vary between cases.
Monitor monitor(const QString& name, QRect geometry, bool primary = false)
{
    return Monitor{name, geometry, 1, primary};
}

// Keeps only the bare file names, in the order of files.monitors, so expectations do not depend on
// the folder path.
QStringList fileNames(const WallpaperFiles& files)
{
    QStringList names;
    for (const MonitorCanvas& canvas : files.monitors)
        names << QFileInfo(canvas.path).fileName();
    return names;
}

// Creates or truncates the file and writes one byte; ASSERT_TRUE in a void helper only returns
// from touch, so the test goes on after a failed open.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

} // namespace

TEST(CanvasFiles, OneMonitorIsWallPaperBmpAlone)
{
    const ProgramFolder folder{QStringLiteral("/home/u/vernoa"), true, {}};
    const WallpaperFiles files =
        canvasFiles(folder, {monitor(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), true)});
    EXPECT_EQ(files.primary, QStringLiteral("/home/u/vernoa/WallPaper.bmp"));
    ASSERT_EQ(files.monitors.size(), 1);
    EXPECT_EQ(files.monitors[0].path, files.primary);
    EXPECT_EQ(files.monitors[0].monitor, QStringLiteral("HDMI-1"));
    EXPECT_TRUE(files.spanned.isEmpty());
    EXPECT_FALSE(files.severalMonitors());
    // With a single monitor the desk is exactly that monitor's geometry.
    EXPECT_EQ(files.desk, QRect(0, 0, 1920, 1080));
}

TEST(CanvasFiles, EveryOtherMonitorIsNamedAfterItsOutputAndTheDeskIsSpanned)
{
    const ProgramFolder folder{QStringLiteral("/f"), true, {}};
    const WallpaperFiles files = canvasFiles(
        folder, {monitor(QStringLiteral("DP-1"), QRect(0, 0, 2560, 1440), true),
                 monitor(QStringLiteral("HDMI-A-1"), QRect(-1920, 200, 1920, 1080)),
                 monitor(QStringLiteral("\\\\.\\DISPLAY2"), QRect(2560, 0, 1080, 1920))});
    EXPECT_EQ(fileNames(files),
              (QStringList{"WallPaper.bmp", "WallPaper@HDMI-A-1.bmp", "WallPaper@DISPLAY2.bmp"}));
    EXPECT_EQ(files.monitors[1].geometry, QRect(-1920, 200, 1920, 1080));
    // The monitor field keeps the raw output name, while its file name keeps only DISPLAY2.
    EXPECT_EQ(files.monitors[2].monitor, QStringLiteral("\\\\.\\DISPLAY2"));
    EXPECT_EQ(files.spanned, QStringLiteral("/f/WallPaper-spanned.bmp"));
    // The desk is the bounding box: left -1920, top 0, width 1920 + 2560 + 1080 = 5560, and height
    // 1920 from the portrait monitor at the right.
    EXPECT_EQ(files.desk, QRect(-1920, 0, 1920 + 2560 + 1080, 1920));
}

// In the Japanese case each of the four characters becomes an underscore, and the unnamed third
// monitor is named 3, its place counted from 1. In the A_2 case the second A has already taken
// A_2, so the literal A_2 becomes A_2_2.
TEST(CanvasFiles, NamesThatClashGetNumbersInTheMonitorsOrder)
{
    const struct
    {
        const char* what;
        QStringList names; // the primary's first
        QStringList expected;
    } cases[] = {
        {"the same after the odd characters are replaced",
         {"P", "HDMI 1", "HDMI:1", "HDMI_1"},
         {"WallPaper.bmp", "WallPaper@HDMI_1.bmp", "WallPaper@HDMI_1_2.bmp",
          "WallPaper@HDMI_1_3.bmp"}},
        {"a number that another monitor already has",
         {"P", "A", "A", "A_2"},
         {"WallPaper.bmp", "WallPaper@A.bmp", "WallPaper@A_2.bmp", "WallPaper@A_2_2.bmp"}},
        {"letters that differ in case only (one file on Windows)",
         {"P", "display1", "DISPLAY1"},
         {"WallPaper.bmp", "WallPaper@display1.bmp", "WallPaper@DISPLAY1_2.bmp"}},
        {"Japanese and no name at all",
         {"", "モニター", ""},
         {"WallPaper.bmp", "WallPaper@____.bmp", "WallPaper@3.bmp"}},
        {"the primary's name is not a file of its own",
         {"X", "X"},
         {"WallPaper.bmp", "WallPaper@X.bmp"}},
    };
    for (const auto& c : cases) {
        QList<Monitor> monitors;
        for (qsizetype i = 0; i < c.names.size(); ++i)
            monitors << monitor(c.names[i], QRect(int(i) * 100, 0, 100, 100), i == 0);
        EXPECT_EQ(fileNames(canvasFiles(ProgramFolder{QStringLiteral("/f"), true, {}}, monitors)),
                  c.expected)
            << c.what;
    }
}

TEST(CanvasFiles, OnlyTheCanvasesOfMonitorsNoLongerThereAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList ours{"WallPaper@HDMI-1.bmp", "WallPaper@DP-2.bmp", "WallPaper-spanned.bmp"};
    // Each of these differs from a canvas name in case, extension, a character, a prefix or an
    // empty monitor part, or is the primary's file, and each must survive both removals.
    const QStringList users{"WallPaper.bmp",         "Vernoa.ini",
                            "WallPaper@home.png",    "wallpaper@home.bmp",
                            "WallPaper@a b.bmp",     "WallPaper@x.bmp.bak",
                            "WallPaper@.bmp",        "MyWallPaper@x.bmp",
                            "WallPaper-spanned.png", "WallPaper@HDMI-1.BMP",
                            "WallPaper-spanned.bmp~"};
    for (const QString& name : ours + users)
        touch(dir.filePath(name));
    // A directory with a canvas-like name must be left in place, since only files are removed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("WallPaper@folder.bmp")));

    const ProgramFolder folder{dir.path(), true, {}};
    // Two monitors now: HDMI-1 stays, DP-2 has gone.
    const WallpaperFiles two = canvasFiles(folder, {monitor("eDP-1", QRect(0, 0, 100, 100), true),
                                                    monitor("HDMI-1", QRect(100, 0, 50, 50))});
    // The result lists bare file names of what was deleted; WallPaper@HDMI-1.bmp stays because
    // HDMI-1 is still connected.
    EXPECT_EQ(removeStaleCanvasFiles(dir.path(), two), QStringList{"WallPaper@DP-2.bmp"});
    // One monitor: every canvas of another monitor and the spanned one go.
    const WallpaperFiles one = canvasFiles(folder, {monitor("eDP-1", QRect(0, 0, 100, 100), true)});
    QStringList removed = removeStaleCanvasFiles(dir.path(), one);
    // Sorted because the test does not rely on the order of removal.
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"WallPaper-spanned.bmp", "WallPaper@HDMI-1.bmp"}));

    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    // After both removals only the user's files and the directory remain.
    QStringList expected = users + QStringList{"WallPaper@folder.bmp"};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(CanvasFiles, TheNamesADesktopWasHandedACanvasUnderGoWithTheirMonitor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* name;
        bool removed;
    } cases[] = {
        // DP-2 has gone: its canvas and both names Plasma 5 was handed it under.
        {"WallPaper@DP-2.bmp", true},
        {"WallPaper@DP-2~A.bmp", true},
        {"WallPaper@DP-2~B.bmp", true},
        // HDMI-1 is still there and the desktop may show either name.
        {"WallPaper@HDMI-1.bmp", false},
        {"WallPaper@HDMI-1~A.bmp", false},
        {"WallPaper@HDMI-1~B.bmp", false},
        // The primary's names are WallPaper.bmp's own.
        {"WallPaper~A.bmp", false},
        {"WallPaper~B.bmp", false},
        // Not names this program makes.
        {"WallPaper@DP-2~C.bmp", false},
        {"WallPaper@DP-2~a.bmp", false},
        {"WallPaper@DP-2~A.png", false},
        {"WallPaper@DP-2~AB.bmp", false},
        {"WallPaper@~A.bmp", false},
        {"WallPaper@DP 2~A.bmp", false},
    };
    for (const auto& c : cases)
        touch(dir.filePath(QString::fromLatin1(c.name)));

    const ProgramFolder folder{dir.path(), true, {}};
    const WallpaperFiles two = canvasFiles(folder, {monitor("eDP-1", QRect(0, 0, 100, 100), true),
                                                    monitor("HDMI-1", QRect(100, 0, 50, 50))});
    QStringList removed = removeStaleCanvasFiles(dir.path(), two);
    removed.sort();
    EXPECT_EQ(removed,
              (QStringList{"WallPaper@DP-2.bmp", "WallPaper@DP-2~A.bmp", "WallPaper@DP-2~B.bmp"}));
    // A file counts as removed only when it is gone from disk, and as kept only when it still
    // exists, so the returned list and the disk must agree.
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
}
