// The change command with several monitors: a canvas for each, the spanned one, the files the
// desktop is told, and the wallpaper composed again when the monitors change.
#include "core/AppController.h"
#include "support/ControllerRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

// A red picture of 100 × 50 and a blue one, in that order.
QString makeTwoPictures(Rig& rig)
{
    const QString pics = rig.dir.filePath("pics");
    QDir().mkpath(pics);
    const std::pair<const char*, Qt::GlobalColor> pictures[] = {{"a.bmp", Qt::red},
                                                                {"b.bmp", Qt::blue}};
    for (const auto& [name, colour] : pictures) {
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(colour);
        image.save(pics + "/" + name, "BMP");
    }
    return pics;
}

const QList<Monitor> kTwo{{QStringLiteral("eDP-1"), QRect(0, 0, 1024, 768), 1, true},
                          {QStringLiteral("HDMI-1"), QRect(-640, -480, 640, 480), 1, false}};

QSize sizeOf(const QString& path)
{
    return QImage(path).size();
}

QColor centreOf(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor centreOf(const QString& path)
{
    return centreOf(QImage(path));
}

QStringList canvasesIn(const Rig& rig)
{
    QStringList names =
        QDir(rig.dir.path()).entryList({QStringLiteral("WallPaper*.bmp")}, QDir::Files);
    names.sort();
    return names;
}

struct TwoMonitorRig : Rig
{
    explicit TwoMonitorRig(const QByteArray& settings = "ChangeOnRun=0\n")
    {
        display.screens = kTwo;
        pics = makeTwoPictures(*this);
        writeSettings("[Main]\nWallDir=" + pics.toUtf8() + "\nNowWallPaper=0\n" + settings);
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString pics;
};

} // namespace

TEST(MonitorCanvases, AChangeWritesACanvasForEachMonitorAndTellsTheDesktopAllOfThem)
{
    TwoMonitorRig rig;
    rig.controller->load();
    rig.controller->changeNow(); // b: blue
    ASSERT_TRUE(rig.controller->change().problem().isEmpty())
        << rig.controller->change().problem().toStdString();

    EXPECT_EQ(canvasesIn(rig),
              (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp", "WallPaper@HDMI-1.bmp"}));
    EXPECT_EQ(sizeOf(rig.wallpaperPath()), QSize(1024, 768));
    EXPECT_EQ(sizeOf(rig.file("WallPaper@HDMI-1.bmp")), QSize(640, 480));
    EXPECT_EQ(sizeOf(rig.file("WallPaper-spanned.bmp")), QSize(1664, 1248));
    EXPECT_EQ(centreOf(rig.wallpaperPath()), QColor(Qt::blue));
    EXPECT_EQ(centreOf(rig.file("WallPaper@HDMI-1.bmp")), QColor(Qt::blue));
    // Each monitor's canvas at its place on the spanned one; nothing else there.
    const QImage spanned(rig.file("WallPaper-spanned.bmp"));
    EXPECT_EQ(spanned.pixelColor(640 + 512, 480 + 384), QColor(Qt::blue));
    EXPECT_EQ(spanned.pixelColor(320, 240), QColor(Qt::blue));
    EXPECT_EQ(spanned.pixelColor(1000, 100), rig.colors.desktop); // right of the other monitor
    EXPECT_EQ(spanned.pixelColor(100, 1000), rig.colors.desktop); // below it
    // The preview is the primary's.
    EXPECT_EQ(centreOf(rig.controller->change().preview()), QColor(Qt::blue));

    ASSERT_EQ(rig.desktop.files.size(), 1);
    const WallpaperFiles& told = rig.desktop.files[0];
    EXPECT_EQ(told.primary, rig.wallpaperPath());
    ASSERT_EQ(told.monitors.size(), 2);
    EXPECT_EQ(told.monitors[0].monitor, QStringLiteral("eDP-1"));
    EXPECT_EQ(told.monitors[0].path, rig.wallpaperPath());
    EXPECT_EQ(told.monitors[1].monitor, QStringLiteral("HDMI-1"));
    EXPECT_EQ(told.monitors[1].geometry, QRect(-640, -480, 640, 480));
    EXPECT_EQ(told.monitors[1].path, rig.file("WallPaper@HDMI-1.bmp"));
    EXPECT_EQ(told.spanned, rig.file("WallPaper-spanned.bmp"));
    EXPECT_EQ(told.desk, QRect(-640, -480, 1664, 1248));
}

TEST(MonitorCanvases, AMonitorThatWentAwayTakesItsCanvasWithItAndOneMonitorIsAsBefore)
{
    TwoMonitorRig rig;
    rig.display.screens << Monitor{QStringLiteral("DP-2"), QRect(1024, 0, 800, 600), 1, false};
    rig.controller->load();
    rig.controller->changeNow();
    EXPECT_EQ(canvasesIn(rig), (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp",
                                            "WallPaper@DP-2.bmp", "WallPaper@HDMI-1.bmp"}));

    rig.display.screens = kTwo;
    rig.controller->changeNow();
    EXPECT_EQ(canvasesIn(rig),
              (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp", "WallPaper@HDMI-1.bmp"}));

    // Back to one monitor: WallPaper.bmp alone, at the screen's size, and the desktop is given
    // the one file as before.
    rig.display.screens.clear();
    rig.controller->changeNow();
    EXPECT_EQ(canvasesIn(rig), QStringList{"WallPaper.bmp"});
    EXPECT_EQ(sizeOf(rig.wallpaperPath()), QSize(1024, 768));
    ASSERT_EQ(rig.desktop.files.size(), 3);
    EXPECT_FALSE(rig.desktop.files[2].severalMonitors());
    EXPECT_TRUE(rig.desktop.files[2].spanned.isEmpty());
    EXPECT_EQ(rig.desktop.shown.size(), 3);
}

TEST(MonitorCanvases, AMonitorWithoutASizeGetsNoCanvasAndStopsNoOther)
{
    TwoMonitorRig rig;
    rig.display.screens << Monitor{QStringLiteral("DP-3"), QRect(1024, 0, 0, 0), 1, false};
    rig.controller->load();
    rig.controller->changeNow();
    EXPECT_TRUE(rig.controller->change().problem().isEmpty())
        << rig.controller->change().problem().toStdString();
    EXPECT_EQ(canvasesIn(rig),
              (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp", "WallPaper@HDMI-1.bmp"}));
    ASSERT_EQ(rig.desktop.files.size(), 1);
    EXPECT_EQ(rig.desktop.files[0].monitors.size(), 2);
}

TEST(MonitorCanvases, OneMonitorWritesNoOtherFileAndTheSamePixels)
{
    // The same change with the default query (the primary alone) and with a query that lists
    // that one monitor by name.
    QList<QImage> results;
    for (const bool named : {false, true}) {
        Rig rig;
        if (named)
            rig.display.screens = {kTwo[0]};
        const QString pics = makeTwoPictures(rig);
        rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=0\nAlign=1\n").toUtf8());
        rig.controller->load();
        rig.controller->changeNow();
        EXPECT_EQ(canvasesIn(rig), QStringList{"WallPaper.bmp"});
        ASSERT_EQ(rig.desktop.shown.size(), 1);
        results << rig.desktop.shown[0];
    }
    ASSERT_EQ(results[0].size(), QSize(1024, 768));
    ASSERT_EQ(results[1].size(), results[0].size());
    EXPECT_EQ(results[0].convertToFormat(QImage::Format_RGB32),
              results[1].convertToFormat(QImage::Format_RGB32));
}

TEST(MonitorCanvases, ThePreparationAtExitWritesEveryCanvasWithoutTellingTheDesktop)
{
    TwoMonitorRig rig("ChangeOnRun=0\nChangeOnExit=1\n");
    rig.controller->load();
    rig.controller->endBySystem();
    EXPECT_TRUE(rig.desktop.files.isEmpty());
    EXPECT_EQ(canvasesIn(rig),
              (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp", "WallPaper@HDMI-1.bmp"}));
    EXPECT_EQ(centreOf(rig.file("WallPaper@HDMI-1.bmp")), QColor(Qt::blue));
}

TEST(MonitorCanvases, ADesktopThatForgetsGetsEveryCanvasBackAtTheStart)
{
    TwoMonitorRig rig("ChangeOnRun=0\nChangeOnExit=1\n");
    rig.controller->load();
    rig.controller->endBySystem(); // every canvas written

    // The next start, on a desktop that forgets its wallpaper.
    rig.desktop.persistent = false;
    rig.rebuild();
    rig.controller->load();
    ASSERT_EQ(rig.desktop.files.size(), 1);
    EXPECT_EQ(rig.desktop.files[0].monitors.size(), 2);
    EXPECT_EQ(rig.desktop.files[0].spanned, rig.file("WallPaper-spanned.bmp"));

    // Started on other monitors than the canvases were made for: WallPaper.bmp alone.
    rig.controller.reset();
    rig.display.screens[1].geometry = QRect(1024, 0, 1280, 1024);
    rig.rebuild();
    rig.controller->load();
    ASSERT_EQ(rig.desktop.files.size(), 2);
    EXPECT_FALSE(rig.desktop.files[1].severalMonitors());
    EXPECT_EQ(rig.desktop.files[1].primary, rig.wallpaperPath());
}

TEST(MonitorCanvases, ChangedMonitorsGetThePictureOnTheDesktopAgainWithoutAChange)
{
    TwoMonitorRig rig;
    rig.controller->load();
    rig.controller->changeNow(); // b: blue
    const double stamped = rig.controller->schedule().lastChangeTime();
    const auto& flags = rig.controller->browser().rotation().usedFlags();
    const std::vector<bool> used(flags.begin(), flags.end());
    rig.clock.moment = rig.clock.moment.addSecs(300);
    // The user looks at another picture; the desktop keeps the one it has.
    rig.controller->selectEntry(0);

    // The other monitor is now a portrait one on the right.
    rig.display.screens[1] = Monitor{QStringLiteral("HDMI-2"), QRect(1024, 0, 600, 800), 1, false};
    rig.controller->monitorsChanged();
    EXPECT_EQ(canvasesIn(rig),
              (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp", "WallPaper@HDMI-2.bmp"}));
    EXPECT_EQ(sizeOf(rig.file("WallPaper@HDMI-2.bmp")), QSize(600, 800));
    EXPECT_EQ(centreOf(rig.file("WallPaper@HDMI-2.bmp")), QColor(Qt::blue));
    EXPECT_EQ(sizeOf(rig.file("WallPaper-spanned.bmp")), QSize(1624, 800));
    ASSERT_EQ(rig.desktop.files.size(), 2);
    EXPECT_EQ(rig.desktop.files[1].monitors[1].geometry, QRect(1024, 0, 600, 800));
    // Not a change: nothing stamped, the rotation where it was, the preview the user's.
    EXPECT_EQ(rig.controller->schedule().lastChangeTime(), stamped);
    EXPECT_EQ(rig.controller->browser().selected(), 0);
    EXPECT_EQ(std::vector<bool>(flags.begin(), flags.end()), used);
    EXPECT_EQ(centreOf(rig.controller->change().preview()), QColor(Qt::red));
}

TEST(MonitorCanvases, ChangedMonitorsBeforeAnyChangeComposeThePictureTheFileHolds)
{
    // A first run composes nothing for the desktop: nothing is composed again either.
    {
        TwoMonitorRig rig;
        QFile::remove(rig.settingsPath());
        rig.controller->load();
        rig.controller->monitorsChanged();
        EXPECT_TRUE(rig.desktop.files.isEmpty());
    }
    // A later run starts with the stored picture in WallPaper.bmp.
    TwoMonitorRig rig("ChangeOnRun=0\nChangeOnExit=1\n");
    rig.controller->load();
    rig.controller->endBySystem(); // b prepared
    rig.rebuild();
    rig.controller->load();
    EXPECT_TRUE(rig.desktop.files.isEmpty());
    rig.display.screens.clear(); // the other monitor unplugged
    rig.controller->monitorsChanged();
    ASSERT_EQ(rig.desktop.files.size(), 1);
    EXPECT_EQ(canvasesIn(rig), QStringList{"WallPaper.bmp"});
    EXPECT_EQ(centreOf(rig.wallpaperPath()), QColor(Qt::blue));
}

TEST(MonitorCanvases, ChangedMonitorsWaitForAChangeStillBeingComposed)
{
    Rig rig;
    rig.inBackground = true;
    rig.display.screens = kTwo;
    rig.rebuild();
    const QString pics = makeTwoPictures(rig);
    rig.writeSettings(("[Main]\nWallDir=" + pics + "\nNowWallPaper=0\nChangeOnRun=0\n").toUtf8());
    rig.controller->load();
    rig.controller->change().waitForIdle();
    const double before = rig.controller->schedule().lastChangeTime();
    rig.clock.moment = rig.clock.moment.addSecs(60);

    rig.controller->changeNow(); // on the worker
    rig.display.screens.clear();
    rig.controller->monitorsChanged(); // must not drop the change
    rig.controller->change().waitForIdle();
    rig.controller->change().waitForIdle(); // the composition asked for once the change was done
    EXPECT_NE(rig.controller->schedule().lastChangeTime(), before);
    ASSERT_EQ(rig.desktop.files.size(), 2);
    EXPECT_TRUE(rig.desktop.files[0].severalMonitors());
    EXPECT_FALSE(rig.desktop.files[1].severalMonitors());
    EXPECT_EQ(canvasesIn(rig), QStringList{"WallPaper.bmp"});
}

TEST(MonitorCanvases, ACanvasThatCannotBeWrittenIsToldByItsName)
{
    TwoMonitorRig rig;
    rig.controller->load();
    // A folder where the other monitor's canvas should go.
    ASSERT_TRUE(QDir(rig.dir.path()).mkdir(QStringLiteral("WallPaper@HDMI-1.bmp")));
    rig.controller->changeNow();
    const QString problem = rig.controller->change().problem();
    EXPECT_TRUE(
        problem.startsWith(QStringLiteral("壁紙ファイル %1 を保存できません: ")
                               .arg(QDir::toNativeSeparators(rig.file("WallPaper@HDMI-1.bmp")))))
        << problem.toStdString();
    EXPECT_TRUE(rig.desktop.files.isEmpty());
}

// A desktop that shows each monitor its own canvas gets no spanned one: none is composed or
// written, one left from before (another desktop, an earlier version) goes, and the desktop is
// told of the monitors' canvases alone. One that shows the spanned canvas gets it as always.
TEST(MonitorCanvases, TheSpannedCanvasIsWrittenOnlyForADesktopThatShowsIt)
{
    for (const bool spanning : {false, true}) {
        SCOPED_TRACE(spanning ? "spanning desktop" : "a canvas for each monitor");
        TwoMonitorRig rig;
        rig.desktop.spanning = spanning;
        QImage old(8, 8, QImage::Format_RGB32);
        old.fill(Qt::yellow);
        ASSERT_TRUE(old.save(rig.file("WallPaper-spanned.bmp"), "BMP"));
        rig.controller->load();
        rig.controller->changeNow(); // b: blue
        ASSERT_TRUE(rig.controller->change().problem().isEmpty())
            << rig.controller->change().problem().toStdString();

        ASSERT_EQ(rig.desktop.files.size(), 1);
        const WallpaperFiles& told = rig.desktop.files[0];
        ASSERT_EQ(told.monitors.size(), 2);
        EXPECT_EQ(told.monitors[1].path, rig.file("WallPaper@HDMI-1.bmp"));
        EXPECT_EQ(told.desk, QRect(-640, -480, 1664, 1248));
        EXPECT_EQ(centreOf(rig.file("WallPaper@HDMI-1.bmp")), QColor(Qt::blue));
        if (spanning) {
            EXPECT_EQ(told.spanned, rig.file("WallPaper-spanned.bmp"));
            EXPECT_EQ(canvasesIn(rig), (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp",
                                                    "WallPaper@HDMI-1.bmp"}));
            EXPECT_EQ(sizeOf(rig.file("WallPaper-spanned.bmp")), QSize(1664, 1248));
        } else {
            EXPECT_TRUE(told.spanned.isEmpty()) << told.spanned.toStdString();
            EXPECT_EQ(canvasesIn(rig), (QStringList{"WallPaper.bmp", "WallPaper@HDMI-1.bmp"}));
        }
    }
}

// The desktop is asked at every composition: a session that now runs a desktop with a canvas
// for each monitor stops getting the spanned one, also at the preparation at exit.
TEST(MonitorCanvases, ADesktopThatNoLongerSpansLosesTheSpannedCanvasAtTheNextComposition)
{
    TwoMonitorRig rig("ChangeOnRun=0\nChangeOnExit=1\n");
    rig.controller->load();
    rig.controller->changeNow();
    ASSERT_TRUE(QFile::exists(rig.file("WallPaper-spanned.bmp")));

    rig.desktop.spanning = false;
    rig.controller->endBySystem();
    EXPECT_EQ(rig.desktop.files.size(), 1); // the preparation tells no desktop
    EXPECT_EQ(canvasesIn(rig), (QStringList{"WallPaper.bmp", "WallPaper@HDMI-1.bmp"}));
    EXPECT_EQ(centreOf(rig.file("WallPaper@HDMI-1.bmp")), QColor(Qt::red)); // a after b
}

// A desktop that forgets its wallpaper and shows each monitor its own canvas gets them all back
// at the start without a spanned canvas, which was never written for it.
TEST(MonitorCanvases, ADesktopWithoutSpanningGetsEveryCanvasBackAtTheStartWithoutOne)
{
    TwoMonitorRig rig("ChangeOnRun=0\nChangeOnExit=1\n");
    rig.desktop.spanning = false;
    rig.controller->load();
    rig.controller->endBySystem();
    ASSERT_EQ(canvasesIn(rig), (QStringList{"WallPaper.bmp", "WallPaper@HDMI-1.bmp"}));

    rig.desktop.persistent = false;
    rig.rebuild();
    rig.controller->load();
    ASSERT_EQ(rig.desktop.files.size(), 1);
    const WallpaperFiles& told = rig.desktop.files[0];
    ASSERT_EQ(told.monitors.size(), 2);
    EXPECT_EQ(told.monitors[1].path, rig.file("WallPaper@HDMI-1.bmp"));
    EXPECT_TRUE(told.spanned.isEmpty());

    // A spanning desktop the next time: without its canvas on disk, WallPaper.bmp alone rather
    // than a spanned picture that is not there.
    rig.controller.reset();
    rig.desktop.spanning = true;
    rig.rebuild();
    rig.controller->load();
    ASSERT_EQ(rig.desktop.files.size(), 2);
    EXPECT_FALSE(rig.desktop.files[1].severalMonitors());
    EXPECT_EQ(rig.desktop.files[1].primary, rig.wallpaperPath());
}
