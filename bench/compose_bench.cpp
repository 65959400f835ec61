// How long composing a wallpaper takes: a 4000 × 3000 photo on a 1920 × 1080 screen, decoded,
// laid out, previewed. Besides the benchmarks, the executable does single runs for
// compare_peers.sh, which times it against feh, ImageMagick and a bare decode:
//   compose_bench --make-picture OUT.jpg [WxH]
//   compose_bench --compose-once PICTURE centre|tile|fit|stretch WxH [OUT.bmp]
//   compose_bench --decode-once PICTURE
// A single run prints its times and its peak memory (VmHWM) on standard error.
#include "BenchPictures.h"
#include "texts/WallpaperTexts.h"
#include "wallpaper/CanvasComposer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using vernoa::CanvasComposer;
using vernoa::Composition;
using vernoa::LayoutChoice;
using vernoa::bench::makePicture;

QString g_picture;

LayoutChoice choiceFor(const std::string& mode)
{
    LayoutChoice choice;
    choice.keepAspect = true;
    if (mode == "centre")
        choice.layoutMode = 1;
    else if (mode == "tile")
        choice.layoutMode = 2;
    else if (mode == "fit")
        choice.layoutMode = 3;
    else if (mode == "stretch") {
        choice.layoutMode = 3;
        choice.keepAspect = false;
    }
    return choice;
}

QSize parseSize(const char* text)
{
    int w = 0;
    int h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) != 2)
        return {};
    return {w, h};
}

void printPeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            std::fprintf(stderr, "%s\n", line.simplified().constData());
}

int composeOnce(const char* picture, const char* mode, const char* size, const char* out)
{
    QElapsedTimer clock;
    clock.start();
    const CanvasComposer composer;
    Composition c = composer.compose(QString::fromLocal8Bit(picture), choiceFor(mode),
                                     parseSize(size), QColor(0, 0, 0));
    const qint64 composed = clock.nsecsElapsed();
    if (!c.ok()) {
        std::fprintf(stderr, "%s\n",
                     vernoa::texts::compositionError(c.error).toLocal8Bit().constData());
        return 1;
    }
    if (out) {
        // As the change command saves it: a temporary file renamed over the old one.
        QSaveFile file(QString::fromLocal8Bit(out));
        if (!file.open(QIODevice::WriteOnly) || !c.canvas.save(&file, "BMP") || !file.commit())
            return 1;
    }
    std::fprintf(stderr, "compose %.1f ms, save %.1f ms\n", composed / 1e6,
                 (clock.nsecsElapsed() - composed) / 1e6);
    printPeakMemory();
    return 0;
}

int decodeOnce(const char* picture)
{
    QImageReader reader(QString::fromLocal8Bit(picture));
    const QImage image = reader.read();
    printPeakMemory();
    return image.isNull() ? 1 : 0;
}

void BM_Compose(benchmark::State& state, const std::string& mode, QSize screen)
{
    const CanvasComposer composer;
    const LayoutChoice choice = choiceFor(mode);
    for (auto _ : state) {
        Composition c = composer.compose(g_picture, choice, screen, QColor(0, 0, 0));
        if (!c.ok())
            state.SkipWithError(vernoa::texts::compositionError(c.error).toStdString().c_str());
        benchmark::DoNotOptimize(c.canvas.constBits());
    }
}
BENCHMARK_CAPTURE(BM_Compose, fit_1920x1080, std::string("fit"), QSize(1920, 1080))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, centre_1920x1080, std::string("centre"), QSize(1920, 1080))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, stretch_1920x1080, std::string("stretch"), QSize(1920, 1080))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, tile_1920x1080, std::string("tile"), QSize(1920, 1080))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, fit_3840x2160, std::string("fit"), QSize(3840, 2160))
    ->Unit(benchmark::kMillisecond);

// A picture of a few hundred bytes whose header claims 65500 × 65500: refused as damaged
// before any decoding, in every layout. Each repetition composes once; "max" is the longest
// time composing held its thread (the worker's, or the event loop's where none is used).
QString g_hugeClaim;

bool makeHugeClaim(const QString& path)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 75))
        return false;
    const qsizetype at = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (at < 0)
        return false;
    for (const int offset : {5, 7}) {
        bytes[at + offset] = static_cast<char>(65500 >> 8);
        bytes[at + offset + 1] = static_cast<char>(65500 & 0xFF);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void BM_RefuseHugeClaim(benchmark::State& state, const std::string& mode)
{
    const CanvasComposer composer;
    const LayoutChoice choice = choiceFor(mode);
    for (auto _ : state) {
        Composition c = composer.compose(g_hugeClaim, choice, QSize(1920, 1080), QColor(0, 0, 0));
        if (c.ok())
            state.SkipWithError("the picture was composed");
        benchmark::DoNotOptimize(c.canvas.constBits());
    }
}
double longest(const std::vector<double>& times)
{
    return times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}
#define VERNOA_HUGE_CLAIM(mode)                                                                    \
    BENCHMARK_CAPTURE(BM_RefuseHugeClaim, mode, std::string(#mode))                                \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(1)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ComputeStatistics("max", longest)
VERNOA_HUGE_CLAIM(centre);
VERNOA_HUGE_CLAIM(tile);
VERNOA_HUGE_CLAIM(fit);
VERNOA_HUGE_CLAIM(stretch);

// The floor for comparison: Qt decoding the whole picture and nothing else.
void BM_DecodeWhole(benchmark::State& state)
{
    for (auto _ : state) {
        QImageReader reader(g_picture);
        const QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DecodeWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--make-picture") == 0) {
        const QSize size = argc >= 4 ? parseSize(argv[3]) : QSize(4000, 3000);
        return makePicture(QString::fromLocal8Bit(argv[2]), size) ? 0 : 1;
    }
    if (argc >= 5 && std::strcmp(argv[1], "--compose-once") == 0)
        return composeOnce(argv[2], argv[3], argv[4], argc >= 6 ? argv[5] : nullptr);
    if (argc >= 3 && std::strcmp(argv[1], "--decode-once") == 0)
        return decodeOnce(argv[2]);

    // The benchmarks: on VERNOA_BENCH_PICTURE when given, else on a 4000 × 3000 photo made here.
    QTemporaryDir dir;
    g_picture = qEnvironmentVariable("VERNOA_BENCH_PICTURE");
    if (g_picture.isEmpty()) {
        g_picture = dir.filePath(QStringLiteral("photo-4000x3000.jpg"));
        if (!makePicture(g_picture, {4000, 3000}))
            return 1;
    }
    g_hugeClaim = dir.filePath(QStringLiteral("huge-claim.jpg"));
    if (!makeHugeClaim(g_hugeClaim))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
