// Picture loading and composition under any bytes: the file is composed in the layout and on
// the screen size the input's first bytes pick (1 × 1 up to 1280 × 1024). Whatever the bytes,
// composing ends with a canvas of the screen's size, a picture that fails is not drawn and one
// that is read is drawn in its layout.
#include "wallpaper/CanvasComposer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Where each input becomes a picture file; removed when the process ends.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void fail(const char* what)
{
    std::fprintf(stderr, "picture_fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    // Never destroyed: libFuzzer ends the process from inside its loop, and an application torn
    // down by the exit handlers would meet a half-ended process.
    new QGuiApplication(appArgc, appArgv);
    // A few megabytes per picture keep the runs quick; the program's own limit is Qt's default.
    QImageReader::setAllocationLimit(16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const int mode = data[0] % 6; // 0 and 5 are no layout
    const bool keepAspect = data[0] & 0x80;
    const QSize screen(1 + (data[1] << 8 | data[2]) % 1280, 1 + (data[3] << 8 | data[4]) % 1024);
    const vernoa::LayoutChoice choice{mode, keepAspect, 1 + data[1] % 3, 1 + data[2] % 3,
                                      data[3] % 101};

    const QString path = folder().filePath(QStringLiteral("picture.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the picture file");
        file.write(reinterpret_cast<const char*>(data + 5), static_cast<qint64>(size - 5));
    }
    const vernoa::CanvasComposer composer;
    const vernoa::Composition c = composer.compose(path, choice, screen, QColor(255, 0, 255));
    if (c.canvas.size() != screen)
        fail("the canvas is not the screen's size");
    if (!c.ok() && c.mode != vernoa::RenderMode::None)
        fail("a picture that failed was drawn");
    if (c.ok() && mode >= 1 && mode <= 4 && c.mode == vernoa::RenderMode::None)
        fail("a picture read in a layout was not drawn");
    return 0;
}
