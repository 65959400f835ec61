/*
 * Checks that SpannedCanvasFile builds one BMP of the whole desk from rows handed to it monitor by
 * monitor. Each monitor's canvas is encoded by BmpWriter on its own thread, and the row callback
 * feeds putRow with the monitor's index. The calls go begin, then the rows, then commit, each
 * returning an empty string on success or a message on failure. The result must equal, byte for
 * byte, a BMP of a reference picture that QPainter composes over the background. A file not
 * committed must leave the previous file untouched and no temporaries behind.
 */
#include "core/SpannedCanvasFile.h"
#include "core/BmpWriter.h"
#include "support/BmpBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vernoa;

namespace {

// Fills every part of the desk that no monitor covers, both in the file under test and in the
// reference picture, so a wrong background shows as a byte mismatch.
const QColor kBackground(20, 140, 60);

// Each monitor's canvas a pattern of its own, so a row or a monitor out of place shows.
QImage canvasFor(int index, QSize size)
{
    // Channel values wrap at 256, so wide canvases repeat; for example, monitor 1 at pixel (10, 2)
    // gets qRgb(50, 6, 60).
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x + 40 * index) % 256, (y * 3) % 256, 60 * index));
    return image;
}

// The spanned canvas as it would be composed: the background, each monitor's canvas at its
// place.
QImage composed(const QList<QRect>& monitors, const std::vector<QImage>& canvases)
{
    // The desk is the union of all monitor rectangles; an empty QRect joined with a rectangle
    // gives that rectangle. For "left of and above", (0,0,64,48) joined with (-41,-30,41,30) gives
    // (-41,-30,105,78).
    QRect desk;
    for (const QRect& monitor : monitors)
        desk |= monitor;
    QImage image(desk.size(), QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    for (std::size_t i = 0; i < canvases.size(); ++i)
        painter.drawImage(monitors[qsizetype(i)].topLeft() - desk.topLeft(), canvases[i]);
    return image;
}

using test::bmpOf;
using test::contentOf;

// Each monitor's canvas written as its own file is, on a thread of its own, its rows going to
// the spanned file.
void writeRows(SpannedCanvasFile& spanned, const std::vector<QImage>& canvases, std::size_t count)
{
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < count; ++i) {
        // The index is captured by value because the loop variable changes; the references stay
        // valid because every thread is joined before the function returns.
        threads.emplace_back([&spanned, &canvases, i] {
            // BmpWriter writes the whole file into this buffer, which is then dropped; only the
            // row callback reaches the spanned file.
            QBuffer own;
            own.open(QIODevice::WriteOnly);
            BmpWriter::write(canvases[i], own, [&](int y, const char* bytes, qsizetype size) {
                // The index tells putRow which monitor the row belongs to, so it can place the row
                // within the desk's row.
                spanned.putRow(qsizetype(i), y, bytes, size);
            });
        });
    }
    // Joining here ensures every row has been handed over before the caller commits.
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

// "one pixel shared" overlaps because the first rectangle's last pixel is (99,49), the second's
// first; an empty list is refused as well.
TEST(SpannedCanvasFile, OnlyMonitorsThatDoNotOverlapAreWrittenRowByRow)
{
    const struct
    {
        const char* what;
        QList<QRect> monitors;
        bool takes;
    } cases[] = {
        {"side by side", {QRect(0, 0, 100, 50), QRect(100, 0, 60, 40)}, true},
        {"left of and above", {QRect(0, 0, 100, 50), QRect(-60, -40, 60, 40)}, true},
        {"three in a row", {QRect(0, 0, 10, 10), QRect(-10, 0, 10, 10), QRect(10, 5, 5, 5)}, true},
        {"a mirror", {QRect(0, 0, 100, 50), QRect(0, 0, 100, 50)}, false},
        {"one pixel shared", {QRect(0, 0, 100, 50), QRect(99, 49, 60, 40)}, false},
        {"the third over the second",
         {QRect(0, 0, 10, 10), QRect(20, 0, 10, 10), QRect(25, 5, 10, 10)},
         false},
        {"none", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpannedCanvasFile::takes(c.monitors), c.takes) << c.what;
}

TEST(SpannedCanvasFile, TheFileIsTheComposedSpannedCanvasByteForByte)
{
    const struct
    {
        const char* what;
        QList<QRect> monitors; // the primary first
    } desks[] = {
        {"side by side", {QRect(0, 0, 64, 48), QRect(64, 0, 64, 48)}},
        // Left of and above the primary, with the background below and right of it; the
        // desk's width needs padding at each row's end.
        {"left of and above", {QRect(0, 0, 64, 48), QRect(-41, -30, 41, 30)}},
        {"three, one lower", {QRect(0, 0, 64, 48), QRect(-64, 0, 64, 48), QRect(64, 20, 33, 17)}},
    };
    for (const auto& desk : desks) {
        SCOPED_TRACE(desk.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("WallPaper-spanned.bmp");
        std::vector<QImage> canvases;
        for (qsizetype i = 0; i < desk.monitors.size(); ++i)
            canvases.push_back(canvasFor(int(i), desk.monitors[i].size()));

        SpannedCanvasFile spanned(path, desk.monitors, kBackground);
        ASSERT_EQ(spanned.begin(), QString());
        writeRows(spanned, canvases, canvases.size());
        ASSERT_EQ(spanned.commit(), QString());

        const QByteArray written = contentOf(path);
        const QByteArray expected = bmpOf(composed(desk.monitors, canvases));
        // The sizes are compared first so that a size mismatch fails with a readable message
        // instead of a dump of two byte arrays.
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        // Nothing but the file is left in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"WallPaper-spanned.bmp"});
    }
}

TEST(SpannedCanvasFile, AFileNotCommittedLeavesTheOldOneAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("WallPaper-spanned.bmp");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old spanned canvas");
    old.close();
    const QList<QRect> monitors{QRect(0, 0, 64, 48), QRect(64, 0, 64, 48)};
    const std::vector<QImage> canvases{canvasFor(0, {64, 48}), canvasFor(1, {64, 48})};
    {
        SpannedCanvasFile spanned(path, monitors, kBackground);
        ASSERT_EQ(spanned.begin(), QString());
        // Only monitor 0's rows arrive, and the object is destroyed without commit.
        writeRows(spanned, canvases, 1); // the other monitor's canvas never comes
    }
    EXPECT_EQ(contentOf(path), QByteArray("the old spanned canvas"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"WallPaper-spanned.bmp"});
}

TEST(SpannedCanvasFile, AFolderThatCannotTakeTheFileSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/WallPaper-spanned.bmp");
    SpannedCanvasFile spanned(path, {QRect(0, 0, 4, 4), QRect(4, 0, 4, 4)}, kBackground);
    // The folder does not exist, so begin reports a failure; commit is still called and must
    // report one too.
    EXPECT_FALSE(spanned.begin().isEmpty());
    EXPECT_FALSE(spanned.commit().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
