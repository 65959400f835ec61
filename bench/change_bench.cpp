// The change command as the program runs it, in one process: the start-up change (a stored
// selection and a change at start) and four changes in a row on a 5120 × 2880 JPEG, with the
// window's event loop watched by a 1 ms timer that measures its own lateness. Printed: the
// start-up change's time, the longest stall of the event loop, the peak and final memory, once
// with the composition on the worker thread (as the program does) and once on the event loop's
// own thread (as before), side by side.
//
//   change_bench [WxH ...]     screen sizes, default 1920x1080 3840x2160
#include "BenchPictures.h"
#include "BenchProgram.h"
#include "platform/DisplayQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

using namespace vernoa;
using namespace vernoa::bench;

namespace {

class FixedDisplay : public DisplayQuery
{
public:
    DisplayMode mode;
    DisplayMode current() const override { return mode; }
};

long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

struct RunTimes
{
    double startupMs = 0;
    double longestStallMs = 0;
    double changeMs = 0; // the mean of the four changes
};

RunTimes run(const QString& pics, QSize screen, bool inBackground)
{
    QTemporaryDir folder;
    FixedDisplay display;
    display.mode = {screen.width(), screen.height(), 24, 1.0};
    Surroundings around;
    const AppController::Services s = around.services(
        folder.path(), "[Main]\nWallDir=" + pics + "\nNowWallPaper=0\nChangeOnRun=1\nAlign=3\n",
        &display, inBackground);
    AppController controller(s);

    RunTimes result;
    QEventLoop loop;
    QObject::connect(&controller.change(), &ChangeCommand::changed, &loop, &QEventLoop::quit);

    // The event loop's watchman: how late does a 1 ms timer fire?
    QElapsedTimer sinceTick;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        result.longestStallMs = std::max(result.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });

    QElapsedTimer clockStart;
    clockStart.start();
    controller.load();
    if (controller.change().isChanging())
        loop.exec();
    result.startupMs = clockStart.nsecsElapsed() / 1e6;

    sinceTick.start();
    watch.start();
    QElapsedTimer changes;
    changes.start();
    for (int i = 0; i < 4; ++i) {
        QTimer::singleShot(0, &controller, &AppController::changeNow);
        loop.exec();
    }
    result.changeMs = changes.nsecsElapsed() / 1e6 / 4;
    watch.stop();
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "vernoa.*=false");
    QGuiApplication app(argc, argv);
    QList<QSize> screens;
    for (int i = 1; i < argc; ++i) {
        int w = 0;
        int h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2)
            screens << QSize(w, h);
    }
    if (screens.isEmpty())
        screens = {{1920, 1080}, {3840, 2160}};

    QTemporaryDir pics;
    std::fprintf(stderr, "making two 5120 x 2880 JPEGs ...\n");
    for (int i = 0; i < 2; ++i)
        if (!makePicture(pics.filePath(QStringLiteral("%1.jpg").arg(i)), {5120, 2880}, i * 97))
            return 1;

    std::printf("%-10s %-12s %12s %12s %14s\n", "screen", "composition", "start-up ms", "change ms",
                "longest stall");
    for (const QSize screen : screens) {
        for (const bool background : {false, true}) {
            const RunTimes r = run(pics.path(), screen, background);
            std::printf("%4dx%-5d %-12s %12.0f %12.0f %11.1f ms\n", screen.width(), screen.height(),
                        background ? "worker" : "event loop", r.startupMs, r.changeMs,
                        r.longestStallMs);
        }
    }
    std::printf("peak memory (VmHWM) %ld kB, now (VmRSS) %ld kB\n", statusKb("VmHWM:"),
                statusKb("VmRSS:"));
    return 0;
}
