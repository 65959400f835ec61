#include "core/CanvasWriter.h"
#include "core/BmpWriter.h"
#include "core/CanvasFiles.h"
#include "support/BmpBytes.h"
#include "wallpaper/DeskComposer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <map>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

using namespace vernoa;

namespace {

const QColor kBackground(20, 140, 60);

using test::bmpOf;
using test::contentOf;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QList<Monitor> monitorsAt(const QList<QRect>& places)
{
    QList<Monitor> monitors;
    for (qsizetype i = 0; i < places.size(); ++i)
        monitors.append({QStringLiteral("OUT-%1").arg(i), places[i], 1, i == 0});
    return monitors;
}

// A program folder with a picture whose pixels all differ, and the files for `places`.
struct Folder
{
    explicit Folder(const QList<QRect>& places)
        : program{dir.path(), true, {}}, files(canvasFiles(program, monitorsAt(places))),
          places(places)
    {
        QImage image(90, 70, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
        picture = dir.filePath("picture.bmp");
        image.save(picture, "BMP");
    }

    // The desk composed as a change composes it, each canvas handed to `writer` if given.
    DeskComposition compose(CanvasWriter* writer, std::map<qsizetype, QImage>* canvases,
                            DeskComposer::Spanned spanned = DeskComposer::Spanned::Composed)
    {
        return DeskComposer(CanvasComposer())
            .compose(
                picture, LayoutChoice{3, true, 0, 0, 0}, places, kBackground,
                [&](qsizetype i, const QImage& canvas) {
                    if (canvases)
                        (*canvases)[i] = canvas;
                    if (writer)
                        writer->writeMonitor(i, canvas);
                },
                spanned);
    }

    QTemporaryDir dir;
    ProgramFolder program;
    WallpaperFiles files;
    QList<QRect> places;
    QString picture;
};

const QList<QRect> kSideBySide{QRect(0, 0, 160, 120), QRect(160, 30, 97, 61)};

} // namespace

TEST(CanvasWriter, OnlyMonitorsThatOverlapNeedTheSpannedCanvasComposed)
{
    const struct
    {
        const char* what;
        QList<QRect> places;
        bool spanning;
        bool needed;
    } cases[] = {
        {"one monitor", {QRect(0, 0, 160, 120)}, true, false},
        {"side by side", kSideBySide, true, false},
        {"a mirror", {QRect(0, 0, 160, 120), QRect(0, 0, 80, 60)}, true, true},
        {"a mirror on a desktop without spanning",
         {QRect(0, 0, 160, 120), QRect(0, 0, 80, 60)},
         false,
         false},
    };
    for (const auto& c : cases) {
        Folder folder(c.places);
        if (!c.spanning)
            folder.files.spanned.clear();
        EXPECT_EQ(CanvasWriter(folder.files, kBackground).needsSpannedCanvas(), c.needed) << c.what;
    }
}

// Where the desktop takes a monitor's part of the spanned canvas at another size than its canvas
// (GNOME's logical layout), the canvas cannot go there row by row.
TEST(CanvasWriter, APartOfAnotherSizeThanItsCanvasNeedsTheSpannedCanvasComposed)
{
    Folder folder(kSideBySide);
    EXPECT_FALSE(CanvasWriter(folder.files, kBackground).needsSpannedCanvas());
    const QRect other = folder.files.monitors[1].geometry;
    folder.files.monitors[1].spannedPlace = QRect(other.topLeft(), 2 * other.size());
    EXPECT_TRUE(CanvasWriter(folder.files, kBackground).needsSpannedCanvas());
}

// The spanned file made from the monitors' rows is the spanned canvas the desk composer makes,
// byte for byte, and each monitor's file its canvas.
TEST(CanvasWriter, TheFilesAreTheComposedCanvasesByteForByte)
{
    const QList<QRect> desks[] = {
        kSideBySide,
        {QRect(0, 0, 160, 120), QRect(-97, -61, 97, 61), QRect(160, 0, 50, 50)},
        // A mirror: the composed spanned canvas is written as it is.
        {QRect(0, 0, 160, 120), QRect(0, 0, 97, 61)},
    };
    for (const QList<QRect>& places : desks) {
        SCOPED_TRACE(std::to_string(places.size()) + " monitors");
        Folder folder(places);
        const DeskComposition expected = folder.compose(nullptr, nullptr);
        ASSERT_TRUE(expected.ok());

        CanvasWriter writer(folder.files, kBackground);
        std::map<qsizetype, QImage> canvases;
        const DeskComposition c =
            folder.compose(&writer, &canvases,
                           writer.needsSpannedCanvas() ? DeskComposer::Spanned::Composed
                                                       : DeskComposer::Spanned::Skipped);
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(c.spanned.isNull(), !writer.needsSpannedCanvas());
        if (!c.spanned.isNull())
            writer.writeSpanned(c.spanned);
        const CanvasWriter::Failure failure = writer.finish();
        EXPECT_EQ(failure.error, QString());

        for (const auto& [i, canvas] : canvases)
            EXPECT_TRUE(contentOf(folder.files.monitors[i].path) == bmpOf(canvas)) << i;
        const QByteArray spanned = contentOf(folder.files.spanned);
        const QByteArray composed = bmpOf(expected.spanned);
        ASSERT_EQ(spanned.size(), composed.size());
        EXPECT_TRUE(spanned == composed);
    }
}

// A change that was superseded, or whose picture could not be read, hands over fewer canvases:
// the spanned file made from them would have holes, and the old one stays.
TEST(CanvasWriter, WithoutEveryMonitorsCanvasTheOldSpannedFileStays)
{
    Folder folder(kSideBySide);
    writeFile(folder.files.spanned, "the old spanned canvas");
    {
        CanvasWriter writer(folder.files, kBackground);
        std::map<qsizetype, QImage> canvases;
        folder.compose(nullptr, &canvases, DeskComposer::Spanned::Skipped);
        writer.writeMonitor(0, canvases[0]);
        EXPECT_EQ(writer.finish().error, QString());
    }
    EXPECT_EQ(contentOf(folder.files.spanned), QByteArray("the old spanned canvas"));
    EXPECT_TRUE(QFile::exists(folder.files.primary));
    QStringList left = QDir(folder.dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"WallPaper-spanned.bmp", "WallPaper.bmp", "picture.bmp"}));
}

TEST(CanvasWriter, AFileThatCannotBeWrittenIsToldAndTheSpannedFileStaysAsItWas)
{
    Folder folder(kSideBySide);
    writeFile(folder.files.spanned, "the old spanned canvas");
    // A folder where the other monitor's canvas should go.
    ASSERT_TRUE(QDir().mkdir(folder.files.monitors[1].path));
    CanvasWriter writer(folder.files, kBackground);
    ASSERT_TRUE(folder.compose(&writer, nullptr, DeskComposer::Spanned::Skipped).ok());
    const CanvasWriter::Failure failure = writer.finish();
    EXPECT_EQ(failure.path, folder.files.monitors[1].path);
    EXPECT_FALSE(failure.error.isEmpty());
    EXPECT_EQ(contentOf(folder.files.spanned), QByteArray("the old spanned canvas"));
}

TEST(CanvasWriter, ASpannedFileThatCannotBeBegunIsToldByItsName)
{
    Folder folder(kSideBySide);
    ASSERT_TRUE(QDir().mkdir(folder.files.spanned));
    CanvasWriter writer(folder.files, kBackground);
    ASSERT_TRUE(folder.compose(&writer, nullptr, DeskComposer::Spanned::Skipped).ok());
    const CanvasWriter::Failure failure = writer.finish();
    EXPECT_EQ(failure.path, folder.files.spanned);
    EXPECT_FALSE(failure.error.isEmpty());
    // The monitors' own files are written all the same.
    EXPECT_FALSE(QImage(folder.files.monitors[1].path).isNull());
}

#ifdef Q_OS_LINUX
// The files replaced are held until the change is done and then freed on another thread:
// whatever stood in a file's place, the change neither waits for it nor keeps it open.
TEST(CanvasWriter, TheReplacedFilesAreFreedAfterTheChangeAndNoneIsLeftOpen)
{
    Folder folder(kSideBySide);
    // Something no change can read from stands where the second monitor's canvas goes: holding
    // it must not wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.files.monitors[1].path).constData(), 0600), 0);
    const auto openInFolder = [&] {
        QStringList open;
        for (const QFileInfo& fd :
             QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
            const QString target = fd.symLinkTarget();
            if (target.startsWith(folder.dir.path()))
                open << target;
        }
        return open;
    };
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change);
        CanvasWriter writer(folder.files, kBackground);
        std::map<qsizetype, QImage> canvases;
        ASSERT_TRUE(folder.compose(&writer, &canvases, DeskComposer::Spanned::Skipped).ok());
        EXPECT_EQ(writer.finish().error, QString());
        for (const auto& [i, canvas] : canvases)
            EXPECT_TRUE(contentOf(folder.files.monitors[i].path) == bmpOf(canvas)) << i;
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(openInFolder(), QStringList());
    }
}
#endif
