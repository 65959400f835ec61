// What a change costs with several monitors: a canvas for each, the spanned one where the
// desktop shows it, and every file written, against the same change on the primary monitor
// alone. The change command as the program runs it (decode, compose, write the files, tell the
// desktop), on a 5120 × 2880 JPEG fitted to the screens, the median of several changes, the two
// desks in turns. Each desk twice: for a desktop that shows each monitor its own canvas (X11
// root, xfdesktop, Plasma, sway) and for one that shows the spanned canvas (GNOME, Cinnamon,
// MATE). Printed: each desk's time and its ratio to the primary alone.
//
//   monitors_bench [CHANGES]     changes per desk, default 15
#include "BenchPictures.h"
#include "BenchProgram.h"
#include "platform/DisplayQuery.h"
#include "platform/WallpaperSetter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vernoa;
using namespace vernoa::bench;

namespace {

class Desk : public DisplayQuery
{
public:
    QList<Monitor> screens; // the primary first
    DisplayMode current() const override
    {
        const QSize size = screens.first().geometry.size();
        return {size.width(), size.height(), 24, 1.0};
    }
    QList<Monitor> monitors() const override { return screens; }
};
// A desktop that takes the files at once: the time is the program's own.
class Desktop : public WallpaperSetter
{
public:
    explicit Desktop(bool spanning) : m_spanning(spanning) {}
    QString backendName() const override { return QStringLiteral("bench"); }
    bool persistsAcrossRestart() const override { return true; }
    bool takesSpannedCanvas() const override { return m_spanning; }
    void apply(const QString&, Completion done) override
    {
        done(WallpaperResult::applied(backendName(), true));
    }

private:
    bool m_spanning;
};

// A running program on these monitors, in a folder of its own, its files made by a first change.
class Program
{
public:
    Program(const QString& pics, const QList<Monitor>& monitors, bool spanning)
        : m_desktop(spanning)
    {
        m_desk.screens = monitors;
        AppController::Services services = m_around.services(
            m_folder.path(),
            "[Main]\nWallDir=" + pics + "\nNowWallPaper=0\nChangeOnRun=0\nAlign=3\nSaveAspect=1\n",
            &m_desk, false); // each change done when changeNow() returns
        services.wallpaper = &m_desktop;
        m_controller = std::make_unique<AppController>(services);
        m_controller->load();
        m_controller->changeNow();
    }
    // One change, in milliseconds. The files the last change replaced are freed first, as they
    // are between a user's changes, minutes apart: their freeing is not this change's.
    double change()
    {
        QThreadPool::globalInstance()->waitForDone();
        QElapsedTimer timer;
        timer.start();
        m_controller->changeNow();
        return timer.nsecsElapsed() / 1e6;
    }

private:
    QTemporaryDir m_folder;
    Desk m_desk;
    Surroundings m_around;
    Desktop m_desktop;
    std::unique_ptr<AppController> m_controller;
};

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Monitor monitor(const char* name, QRect geometry, bool primary)
{
    return Monitor{QString::fromLatin1(name), geometry, 1, primary};
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "vernoa.*=false");
    QGuiApplication app(argc, argv);
    const int changes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir pics;
    std::fprintf(stderr, "making two 5120 x 2880 JPEGs ...\n");
    for (int i = 0; i < 2; ++i)
        if (!makePicture(pics.filePath(QStringLiteral("%1.jpg").arg(i)), {5120, 2880}, i * 97))
            return 1;

    const Monitor hd = monitor("DP-1", QRect(0, 0, 1920, 1080), true);
    const Monitor uhd = monitor("DP-1", QRect(0, 0, 3840, 2160), true);
    const Monitor hdBeside = monitor("HDMI-1", QRect(1920, 0, 1920, 1080), false);
    const Monitor hdBesideUhd = monitor("HDMI-1", QRect(3840, 0, 1920, 1080), false);
    const struct
    {
        const char* name;
        QList<Monitor> alone;
        QList<Monitor> desk;
        bool spanning;
        double target;
    } rows[] = {
        {"1920x1080 + 1920x1080", {hd}, {hd, hdBeside}, false, 1.15},
        {"3840x2160 + 1920x1080", {uhd}, {uhd, hdBesideUhd}, false, 1.3},
        {"1920x1080 + 1920x1080 spanned", {hd}, {hd, hdBeside}, true, 1.15},
        {"3840x2160 + 1920x1080 spanned", {uhd}, {uhd, hdBesideUhd}, true, 1.3},
    };
    std::printf("%-32s %12s %12s %8s %8s\n", "monitors", "primary ms", "all ms", "ratio", "target");
    for (const auto& row : rows) {
        // Taken in turns, so a machine that gets busier halfway weighs on both alike.
        Program alone(pics.path(), row.alone, row.spanning);
        Program all(pics.path(), row.desk, row.spanning);
        std::vector<double> aloneMs;
        std::vector<double> allMs;
        for (int i = 0; i < changes; ++i) {
            aloneMs.push_back(alone.change());
            allMs.push_back(all.change());
        }
        const double a = median(aloneMs);
        const double b = median(allMs);
        std::printf("%-32s %12.1f %12.1f %7.2fx %7.2fx\n", row.name, a, b, b / a, row.target);
    }
    return 0;
}
