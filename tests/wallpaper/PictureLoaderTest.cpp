/*
 * Composes wallpapers from picture files through CanvasComposer::compose, and reads them through
 * PictureLoader directly, checking how both handle broken files, unusual formats and very large
 * pictures. Test pictures are drawn in memory, encoded, sometimes damaged byte by byte, then
 * written into a temporary folder that each test gets fresh. Most tests use a 1024 × 768 screen
 * with a fixed background colour. A file that cannot be composed must give a background-only
 * canvas and a 320 × 240 preview, RenderMode::None and a message built from the file name and a
 * reason. Good files are checked pixel by pixel at the places centreRect gives.
 */
#include "wallpaper/PictureLoader.h"
#include "wallpaper/CanvasComposer.h"

#include "TestPictures.h"
#include "platform/NativeFiles.h"
#include "texts/WallpaperTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <random>

namespace vernoa {
namespace {

using test::countWhere;
using test::encoded;
using test::near;

using test::kBack;
using test::kBackRgb;
using test::kXga;
using test::layout;

// A photo-like picture: smooth colours with some detail, so that JPEG data is not trivial.
QImage photo(QSize size)
{
    // Red rises along x, green along y, and blue comes from x XOR y, giving fine detail. With 640
    // across, red runs from 0 at the left to 254 at column 639. An empty size leaves the loops
    // unrun, so nothing is divided by zero.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(
                x, y,
                qRgb((x * 255) / size.width(), (y * 255) / size.height(), ((x ^ y) * 7) & 0xFF));
    return image;
}

// Four solid quadrants: red, green / blue, yellow.
QImage quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // With an odd size the extra column or row goes to the right or lower quadrants; 64 × 48
    // splits at 32 and 24.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           y < h ? (x < w ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                 : (x < w ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    return image;
}

QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class PictureLoaderTest : public ::testing::Test
{
protected:
    // An ASSERT here stops the test before anything is written to a folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The path comes back even if the write fails, so the test runs on and fails at its own checks
    // as well.
    QString save(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(test::writeFile(path, bytes));
        return path;
    }
    // Counts pixels more than tolerance away from colour; 0 means the whole image is that colour.
    static qint64 pixelsOtherThan(const QImage& image, QRgb colour, int tolerance = 0)
    {
        return countWhere(image, [&](int, int, QRgb rgb) { return !near(rgb, colour, tolerance); });
    }

    // Fresh for each test, so files never leak from one test into the next.
    QTemporaryDir m_dir;
    CanvasComposer m_composer;
};

// ---- Files that cannot be composed -------------------------------------------------------

struct BadFile
{
    const char* name;
    std::function<QByteArray()> bytes; // null: the file does not exist
    const char* reason;
};

std::ostream& operator<<(std::ostream& os, const BadFile& b)
{
    return os << b.name;
}

// With keep at or beyond the size, QByteArray::left gives back all the bytes.
QByteArray cut(const QByteArray& bytes, qsizetype keep)
{
    return bytes.left(keep);
}

// A fixed seed makes the same noise on each run. The loop overwrites 2000 bytes starting a third
// of the way in, so the data needs at least a third more than 2000 bytes.
QByteArray withNoise(QByteArray bytes)
{
    std::mt19937 random(7);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 2000; ++i)
        bytes[i] = static_cast<char>(random() & 0xFF);
    return bytes;
}

QByteArray jpegPhoto()
{
    return encoded(photo({640, 480}), "JPEG", 90);
}
QByteArray bmpPhoto()
{
    return encoded(photo({640, 480}), "BMP");
}
QByteArray gifPicture()
{
    return test::gifBytes({quadrants({64, 48})});
}
// The scans themselves are progressive here, unlike progressive(), which only marks the header;
// cutting this file tests truncation inside real progressive data.
QByteArray progressiveJpegPhoto()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.write(photo({640, 480}));
    return bytes;
}

// The frame header marked progressive (SOF2): enough for every check made before decoding.
QByteArray progressive(QByteArray jpeg)
{
    // Only the header's marker changes; the data is still coded as before, so the file holds up
    // only until decoding begins.
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[at + 1] = '\xC2';
    return jpeg;
}

// The frame header claims another size; the data stays that of the picture.
QByteArray claiming(QByteArray jpeg, int width, int height)
{
    // Height, then width, go in big-endian at offsets 5 to 8 after the marker, so only their low
    // 16 bits count: 65500 is written as bytes 255 and 220.
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[at + 5] = static_cast<char>(height >> 8);
    jpeg[at + 6] = static_cast<char>(height & 0xFF);
    jpeg[at + 7] = static_cast<char>(width >> 8);
    jpeg[at + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

class BadFileTest : public PictureLoaderTest, public ::testing::WithParamInterface<BadFile>
{
};

// Each row must fail the same way under all four layout codes, with keep ratio set, sub-choices 1
// and 2 and threshold 50. The layout must not change the outcome.
TEST_P(BadFileTest, ComposesTheBackgroundAndSaysWhy)
{
    const BadFile& b = GetParam();
    // A row with no bytes makes a path in the temporary folder that was never written.
    const QString path =
        b.bytes ? save(QString::fromUtf8(b.name), b.bytes()) : m_dir.filePath(b.name);
    for (const int mode : {1, 2, 3, 4}) {
        const LayoutChoice choice{mode, true, 1, 2, 50};
        const Composition c = m_composer.compose(path, choice, kXga, kBack);
        EXPECT_FALSE(c.ok()) << mode;
        // The message is the row's file name and reason, joined by a newline after the fixed
        // prefix.
        EXPECT_EQ(texts::compositionError(c.error),
                  QStringLiteral("画像を読み込めません: %1\n%2")
                      .arg(QString::fromUtf8(b.name), QString::fromUtf8(b.reason)))
            << mode;
        EXPECT_EQ(c.mode, RenderMode::None);
        ASSERT_EQ(c.canvas.size(), kXga);
        EXPECT_EQ(pixelsOtherThan(c.canvas, kBackRgb), 0);
        ASSERT_EQ(c.preview.size(), QSize(320, 240));
        EXPECT_EQ(pixelsOtherThan(c.preview, kBackRgb), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BadFileTest,
    ::testing::Values(
        BadFile{"missing.jpg", nullptr, "ファイルが見つかりません。"},
        BadFile{"empty.jpg", [] { return QByteArray(); }, "ファイルが空です。"},
        BadFile{"text.jpg", [] { return QByteArray("これは画像ではありません\n"); },
                "画像ではないか、対応していない形式です。"},
        BadFile{"half.jpg", [] { return cut(jpegPhoto(), jpegPhoto().size() / 2); },
                "ファイルが途中で切れています。"},
        BadFile{"head.jpg", [] { return cut(jpegPhoto(), 300); }, "ファイルが途中で切れています。"},
        BadFile{"half-progressive.jpg",
                [] { return cut(progressiveJpegPhoto(), progressiveJpegPhoto().size() / 2); },
                "ファイルが途中で切れています。"},
        BadFile{"noise.jpg", [] { return withNoise(jpegPhoto()); }, "画像のデータが壊れています。"},
        BadFile{"half.bmp", [] { return cut(bmpPhoto(), bmpPhoto().size() / 2); },
                "ファイルが途中で切れています。"},
        BadFile{"short.bmp", [] { return cut(bmpPhoto(), bmpPhoto().size() - 1); },
                "ファイルが途中で切れています。"},
        BadFile{"half.gif", [] { return cut(gifPicture(), gifPicture().size() / 2); },
                "ファイルが途中で切れています。"},
        BadFile{"empty.bmp", [] { return test::bmpBytes(0, 0); }, "画像の幅または高さが 0 です。"},
        BadFile{"flat.bmp", [] { return test::bmpBytes(100, 0); }, "画像の幅または高さが 0 です。"},
        // A header claiming 100000 × 100000 and no pixels: what it lacks is the data.
        BadFile{"huge-header.bmp", [] { return test::bmpBytes(100000, 100000, false); },
                "ファイルが途中で切れています。"},
        // Header fields at their largest: rows of 2^31 pixels of 65535 bits, 2^31 of them.
        BadFile{"overflow.bmp",
                [] {
                    // Starts from a valid 8 × 8 BMP, so the file still holds only that much pixel
                    // data while its header claims far more.
                    QByteArray b = test::bmpBytes(8, 8);
                    for (const int at : {18, 22}) // width, height
                        b.replace(at, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
                    b.replace(28, 2, QByteArray("\xFF\xFF", 2)); // bits per pixel
                    return b;
                },
                "ファイルが途中で切れています。"},
        // Progressive: libjpeg would hold 1.2 GB of coefficients, whatever size is asked for.
        BadFile{"huge-progressive.jpg",
                [] { return progressive(test::uniformJpegBytes(20000, 20000, 200)); },
                "画像が大きすぎます。"},
        // A few hundred bytes whose header claims 65500 × 65500: the decoder would spend
        // seconds making up grey rows for data the file never had.
        BadFile{"huge-claim.jpg",
                [] {
                    // Only 16 × 16 pixels of real data lie behind a header of 65500 × 65500; the
                    // expected reason is truncation, not size.
                    return claiming(encoded(photo({16, 16}), "JPEG", 75), 65500, 65500);
                },
                "ファイルが途中で切れています。"},
        BadFile{"huge-claim-grey.jpg",
                [] { return claiming(test::uniformJpegBytes(8, 8, 200), 65500, 65500); },
                "ファイルが途中で切れています。"},
        // 8000 × 8000 needs 256 MB at 32 bits a pixel, over Qt's 128 MB, and GIF cannot be
        // decoded at a reduced size.
        BadFile{"huge.gif",
                [] {
                    // The 8000 × 8000 size given here is over the limit, though the frame is only
                    // 8 × 8.
                    return test::gifBytes({solid({8, 8}, 0xFF102030)}, 10, {8000, 8000});
                },
                "画像が大きすぎます。"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(PictureLoaderTest, AFolderNamedLikeAPictureCannotBeOpened)
{
    // The directory's name looks like a picture's, so only its type can make the open fail.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.jpg"));
    const Composition c = m_composer.compose(m_dir.filePath("folder.jpg"), layout(1), kXga, kBack);
    EXPECT_EQ(texts::compositionError(c.error),
              QStringLiteral("画像を読み込めません: folder.jpg\nファイルを開けません。"));
}

// The composition names the picture and its problem by code, and keeps what Qt's reader said
// about it, for the log; where Qt was never asked (a folder is refused before), it says nothing.
TEST_F(PictureLoaderTest, TheProblemComesWithThePictureAndQtsOwnWords)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.jpg"));
    // Each row pairs a path with the problem code and the text Qt's reader gave. The folder row
    // expects no text because it is refused before Qt reads anything.
    const struct
    {
        QString path;
        PictureProblem problem;
        const char* words; // what Qt 6's reader says; empty: nothing
    } rows[] = {
        {m_dir.filePath("folder.jpg"), PictureProblem::CannotOpen, ""},
        {save("text.jpg", "abc"), PictureProblem::NotAPicture, "Unsupported image format"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const Composition c = m_composer.compose(row.path, layout(1), kXga, kBack);
        EXPECT_EQ(c.error.problem, row.problem);
        EXPECT_FALSE(c.error.noScreenSize);
        EXPECT_EQ(c.error.picture, row.path);
        EXPECT_EQ(c.error.systemText, QString::fromUtf8(row.words));

        // A loader built on the same path must report the same problem and text, so compose hands
        // on the loader's findings unchanged.
        PictureLoader loader(row.path);
        EXPECT_EQ(loader.problem(), row.problem);
        EXPECT_EQ(loader.systemText(), c.error.systemText);
    }
}

TEST_F(PictureLoaderTest, APictureWhoseNameIsNotUtf8StillComposes)
{
    // "été.bmp" in Latin-1: Qt's own file functions cannot reach it.
    const QByteArray name = "\xE9t\xE9.bmp";
    const QByteArray bytes = encoded(solid({40, 30}, qRgb(0, 0, 255)), "BMP");
    // The file is created with fopen on the raw bytes of the name, since going through QString
    // would re-encode them.
    FILE* f = std::fopen((QFile::encodeName(m_dir.path()) + '/' + name).constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fclose(f);

    const QString path = m_dir.path() + '/' + NativeFiles::decodeName(name);
    // Qt cannot find the file under this path, so success in each mode below shows compose
    // reaching it without Qt's own file lookup.
    ASSERT_FALSE(QFileInfo::exists(path));
    for (const int mode : {1, 2, 3, 4}) {
        const Composition c =
            m_composer.compose(path, LayoutChoice{mode, true, 1, 2, 50}, kXga, kBack);
        EXPECT_TRUE(c.ok()) << mode << " " << texts::compositionError(c.error).toStdString();
        // Some pixel other than the background shows that the blue picture was drawn, not just
        // loaded.
        EXPECT_GT(pixelsOtherThan(c.canvas, kBackRgb), 0) << mode;
    }
}

TEST_F(PictureLoaderTest, AFifoNamedLikeAPictureIsRefusedWithoutWaiting)
{
    const QString path = m_dir.filePath("pipe.jpg");
    // Opening a FIFO for reading blocks until a writer comes, and none ever does, so this test
    // finishes only if the path is refused before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const Composition c = m_composer.compose(path, layout(1), kXga, kBack);
    EXPECT_EQ(texts::compositionError(c.error),
              QStringLiteral("画像を読み込めません: pipe.jpg\nファイルを開けません。"));
}

TEST_F(PictureLoaderTest, ABadPictureInALayoutThatDrawsNothingIsStillReported)
{
    // Layout 0 draws nothing, yet the file is still read and its problem still reported.
    const Composition c = m_composer.compose(save("text.jpg", "abc"), layout(0), kXga, kBack);
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(c.mode, RenderMode::None);
}

// ---- Pictures as users have them ------------------------------------------------------------

TEST_F(PictureLoaderTest, APngNamedJpgIsReadByItsContent)
{
    const QString path = save("really-a-png.jpg", encoded(quadrants({100, 50}), "PNG"));
    const Composition c = m_composer.compose(path, layout(1), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.pictureSize, QSize(100, 50));
    // The 100 × 50 picture centred on 1024 × 768 starts at 462, 359; its opposite corner, 561,
    // 408, must be yellow, and 461, 359 just to its left must be background.
    EXPECT_EQ(c.canvas.pixel(462, 359) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(c.canvas.pixel(561, 408) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(c.canvas.pixel(461, 359) & 0xFFFFFF, kBackRgb);
}

TEST_F(PictureLoaderTest, AnAnimatedGifShowsItsFirstFrame)
{
    const QByteArray gif = test::gifBytes(
        {solid({40, 30}, 0xFFFF0000), solid({40, 30}, 0xFF00FF00), solid({40, 30}, 0xFF0000FF)});
    const QString path = save("anim.gif", gif);
    // Checked first, so a failure below cannot come from a file with only one frame.
    ASSERT_EQ(QImageReader(path).imageCount(), 3); // the file really is an animation
    for (const int mode : {1, 2, 3}) {
        const Composition c = m_composer.compose(path, layout(mode, false), kXga, kBack);
        ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
        EXPECT_EQ(c.pictureSize, QSize(40, 30));
        // 512, 384 lies inside the picture in layouts 1 to 3: the centred 40 × 30 picture spans
        // 492 to 531 across and 369 to 398 down, and tiles and fitting cover the whole screen.
        EXPECT_EQ(c.canvas.pixel(512, 384) & 0xFFFFFF, 0xFF0000u) << mode;
    }
}

TEST_F(PictureLoaderTest, AnAnimationCutInItsSecondFrameStillShowsItsFirst)
{
    const QByteArray gif = test::gifBytes(
        {solid({40, 30}, 0xFFFF0000), quadrants({40, 30}), solid({40, 30}, 0xFF0000FF)});
    // Keeps two thirds of the bytes, which the test's name places within the second frame. Tiling
    // the whole red first frame must leave the canvas all red.
    const QString path = save("cut-anim.gif", gif.left(gif.size() * 2 / 3));
    const Composition c = m_composer.compose(path, layout(2), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(pixelsOtherThan(c.canvas, qRgb(255, 0, 0)), 0);
}

TEST_F(PictureLoaderTest, BytesAfterTheEndOfAPictureAreNoTruncation)
{
    // Some cameras append their own data after a JPEG's end marker.
    const QByteArray junk(100000, 'x');
    // 100000 bytes of 'x' follow each picture's end, in three formats.
    for (const auto& [name, bytes] :
         {std::pair{"trailer.jpg", encoded(quadrants({64, 48}), "JPEG", 95) + junk},
          std::pair{"trailer.bmp", encoded(quadrants({64, 48}), "BMP") + junk},
          std::pair{"trailer.gif", gifPicture() + junk}}) {
        const Composition c = m_composer.compose(save(name, bytes), layout(1), kXga, kBack);
        EXPECT_TRUE(c.ok()) << name << ": " << texts::compositionError(c.error).toStdString();
        EXPECT_EQ(c.pictureSize, QSize(64, 48)) << name;
        // The 64 × 48 picture is centred at 480, 360, so 8 pixels in lies inside its red quadrant;
        // the tolerance of 12 allows for JPEG loss.
        EXPECT_TRUE(near(c.canvas.pixel(480 + 8, 360 + 8), qRgb(255, 0, 0), 12)) << name;
    }
}

TEST_F(PictureLoaderTest, AGifDecodesExactly)
{
    const QString path = save("quad.gif", gifPicture());
    const Composition c = m_composer.compose(path, layout(2), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    const QImage expected = quadrants({64, 48});
    // Tiles start at 0, 0, so canvas pixel x, y must match picture pixel x mod 64, y mod 48. GIF
    // is lossless, so no pixel may differ.
    EXPECT_EQ(
        test::countDifferences(
            c.canvas, [&](int x, int y) { return expected.pixel(x % 64, y % 48) & 0xFFFFFF; }),
        0);
}

// ---- BMP rows stored from the top down ----------------------------------------------------

// A picture whose every row has a colour of its own, in a palette of `rows` colours: stored
// upside down, it would show the wrong colour on every row.
QImage rowPalette(QSize size)
{
    // Row y uses palette index y, so the height must stay within 256 colours; % binds before -, so
    // green is 255 - (y * 3 % 256).
    QImage image(size, QImage::Format_Indexed8);
    image.setColorCount(size.height());
    for (int y = 0; y < size.height(); ++y) {
        image.setColor(y, qRgb(y * 5 % 256, 255 - y * 3 % 256, (y * 37) % 256));
        std::memset(image.scanLine(y), y, static_cast<std::size_t>(size.width()));
    }
    return image;
}

// Dark on the top rows, light below: one bit a pixel.
QImage monoRows(QSize size)
{
    // Dark where y is under a third of the height or x is under 7, light elsewhere: 45 × 30 has 10
    // dark rows on top, and a 7-pixel left strip that ends inside the first byte of each one-bit
    // row.
    QImage image(size, QImage::Format_Mono);
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, y < size.height() / 3 || x < 7 ? 0 : 1);
    return image;
}

struct TopDownCase
{
    const char* name;
    QImage picture;
    QByteArray bottomUp; // the picture as a BMP whose rows start at the bottom, as usual
};

std::ostream& operator<<(std::ostream& os, const TopDownCase& c)
{
    return os << c.name;
}

class TopDownBmpTest : public PictureLoaderTest, public ::testing::WithParamInterface<TopDownCase>
{
};

TEST_P(TopDownBmpTest, ComposesUpright)
{
    const TopDownCase& t = GetParam();
    const QByteArray bytes = test::storedTopDown(t.bottomUp);
    // Byte 25 is the top byte of the little-endian height field that starts at 22, so 0xFF there
    // means the sign is set.
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[25]), 0xFF); // the height is negative
    const QString path = save(QStringLiteral("top-down.bmp"), bytes);

    PictureLoader loader(path);
    EXPECT_EQ(loader.problem(), PictureProblem::None);
    // The loader must report the upright size, with a positive height.
    EXPECT_EQ(loader.size(), t.picture.size());

    const Composition c = m_composer.compose(path, layout(1), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.pictureSize, t.picture.size());
    // Inside the centred rectangle each canvas pixel must equal the upright picture's at x -
    // at.x(), y - at.y(), outside it the background, with no tolerance; first receives the first
    // pixel that differs. For 1100 × 800, at starts left of and above the screen.
    const QRect at = centreRect(t.picture.size(), kXga);
    QString first;
    EXPECT_EQ(test::countDifferences(
                  c.canvas,
                  [&](int x, int y) {
                      return at.contains(x, y) ? t.picture.pixel(x - at.x(), y - at.y()) & 0xFFFFFF
                                               : kBackRgb;
                  },
                  0, &first),
              0)
        << first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BitDepths, TopDownBmpTest,
    ::testing::Values(
        TopDownCase{"24 bits", test::coordinatePicture({100, 50}),
                    encoded(test::coordinatePicture({100, 50}), "BMP")},
        TopDownCase{"32 bits", test::coordinatePicture({100, 50}),
                    test::bmp32Bytes(test::coordinatePicture({100, 50}))},
        TopDownCase{"8 bits", rowPalette({61, 50}), encoded(rowPalette({61, 50}), "BMP")},
        TopDownCase{"1 bit", monoRows({45, 30}), encoded(monoRows({45, 30}), "BMP")},
        // Larger than the screen: only the middle shows, cut from the upright picture.
        TopDownCase{"24 bits, larger than the screen", test::coordinatePicture({1100, 800}),
                    encoded(test::coordinatePicture({1100, 800}), "BMP")}),
    [](const ::testing::TestParamInfo<TopDownCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Stored 64 × 32 with red, green / blue, black quadrants and EXIF Orientation 6 (turn a
// quarter clockwise): upright it is 32 × 64 with blue, red / black, green quadrants.
QByteArray rotatedJpeg()
{
    // Black fills the lower right quarter; the loops paint the other three, each 32 × 16.
    QImage stored(64, 32, QImage::Format_RGB32);
    stored.fill(Qt::black);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            stored.setPixel(x, y, x < 32 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            stored.setPixel(x, y, qRgb(0, 0, 255));
    return test::withExifOrientation(encoded(stored, "JPEG", 95), 6);
}

TEST_F(PictureLoaderTest, AnExifRotatedPhotoIsDrawnUpright)
{
    const QString path = save("rotated.jpg", rotatedJpeg());
    const Composition c = m_composer.compose(path, layout(1), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.pictureSize, QSize(32, 64));
    const QRect at = centreRect({32, 64}, kXga);
    // Centring 32 × 64 on 1024 × 768: (1024 - 32) / 2 = 496 and (768 - 64) / 2 = 352.
    EXPECT_EQ(at, QRect(496, 352, 32, 64));
    const auto at8 = [&](int x, int y) {
        return QRgb(c.canvas.pixel(at.x() + x, at.y() + y));
    };
    // Each sample is the middle of one 16 × 32 quadrant of the upright picture.
    EXPECT_TRUE(near(at8(8, 16), qRgb(0, 0, 255), 12));
    EXPECT_TRUE(near(at8(24, 16), qRgb(255, 0, 0), 12));
    EXPECT_TRUE(near(at8(8, 48), qRgb(0, 0, 0), 12));
    EXPECT_TRUE(near(at8(24, 48), qRgb(0, 255, 0), 12));
    // One pixel left of the picture, and the row just below it, must be background, so the picture
    // is neither moved nor enlarged.
    EXPECT_EQ(c.canvas.pixel(at.x() - 1, at.y()) & 0xFFFFFF, kBackRgb);
    EXPECT_EQ(c.canvas.pixel(at.x(), at.y() + 64) & 0xFFFFFF, kBackRgb);
}

TEST_F(PictureLoaderTest, AnExifRotatedPhotoLargerThanTheScreenIsCutUpright)
{
    // On a 32 × 32 screen the upright 32 × 64 picture is centred at y = −16: its lines 16 to 47
    // show, so blue | red above and black | green below, split at line 16.
    const Composition c =
        m_composer.compose(save("rotated.jpg", rotatedJpeg()), layout(1), {32, 32}, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_TRUE(near(c.canvas.pixel(8, 4), qRgb(0, 0, 255), 12));
    EXPECT_TRUE(near(c.canvas.pixel(24, 4), qRgb(255, 0, 0), 12));
    EXPECT_TRUE(near(c.canvas.pixel(8, 27), qRgb(0, 0, 0), 12));
    EXPECT_TRUE(near(c.canvas.pixel(24, 27), qRgb(0, 255, 0), 12));
}

TEST_F(PictureLoaderTest, TheLoaderDecodesOnlyTheRequestedPartAtTheRequestedSize)
{
    PictureLoader loader(save("rotated.jpg", rotatedJpeg()));
    ASSERT_EQ(loader.problem(), PictureProblem::None);
    EXPECT_EQ(loader.format(), "jpeg");
    EXPECT_EQ(loader.size(), QSize(32, 64));
    // The lower right quarter (green), halved.
    const SourcePicture part = loader.read(QRect(16, 32, 16, 32), QSize(8, 16));
    ASSERT_EQ(loader.problem(), PictureProblem::None);
    // size stays the whole picture's, and region the part asked for; only image holds the reduced
    // pixels.
    EXPECT_EQ(part.size, QSize(32, 64));
    EXPECT_EQ(part.region, QRect(16, 32, 16, 32));
    ASSERT_EQ(part.image.size(), QSize(8, 16));
    // 4, 8 is the middle of the 8 × 16 result.
    EXPECT_TRUE(near(part.image.pixel(4, 8), qRgb(0, 255, 0), 12));
}

// ---- Enormous pictures --------------------------------------------------------------------

struct HugeCase
{
    int layout;
    bool keepAspect;
    // grey is in canvas coordinates; every pixel outside it must be background.
    QRect grey; // where the picture shows; the rest is background
};

std::ostream& operator<<(std::ostream& os, const HugeCase& h)
{
    // Names a failing row by its layout and ratio setting.
    return os << "layout " << h.layout << (h.keepAspect ? " keeping the ratio" : "");
}

class HugePictureTest : public PictureLoaderTest, public ::testing::WithParamInterface<HugeCase>
{
};

TEST_P(HugePictureTest, A20000By20000JpegComposesAtItsOwnGeometry)
{
    // 1.6 GB at 32 bits a pixel, far over Qt's 128 MB limit: decoded cut or reduced instead.
    const HugeCase& h = GetParam();
    // The picture is a single grey of 200, so every drawn pixel can be checked against one colour.
    const QString path = save("huge.jpg", test::uniformJpegBytes(20000, 20000, 200));
    const Composition c = m_composer.compose(path, layout(h.layout, h.keepAspect), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.pictureSize, QSize(20000, 20000));
    const QRgb grey = qRgb(200, 200, 200);
    // A picture larger than the screen covers it in layouts 1 and 2 and when stretched; fitted
    // with the ratio kept, the square becomes 768 × 768 at x = 128.
    EXPECT_EQ(countWhere(c.canvas,
                         [&](int x, int y, QRgb rgb) {
                             return !near(rgb, h.grey.contains(x, y) ? grey : kBackRgb, 1);
                         }),
              0);
    EXPECT_EQ(QImageReader::allocationLimit(), 128); // the process-wide limit is untouched
}

INSTANTIATE_TEST_SUITE_P(Layouts, HugePictureTest,
                         ::testing::Values(HugeCase{1, false, QRect(0, 0, 1024, 768)},
                                           HugeCase{2, false, QRect(0, 0, 1024, 768)},
                                           HugeCase{3, true, QRect(128, 0, 768, 768)},
                                           HugeCase{3, false, QRect(0, 0, 1024, 768)}));

TEST_F(PictureLoaderTest, PicturesWiderThanSixteenBitsTileWithoutEnd)
{
    // 40000 across: one column of tiles; 40000 down: one row.
    for (const QSize size : {QSize(40000, 8), QSize(8, 40000)}) {
        const QString path =
            save("long.jpg", test::uniformJpegBytes(size.width(), size.height(), 90));
        const Composition c = m_composer.compose(path, layout(2), kXga, kBack);
        ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
        EXPECT_EQ(c.pictureSize, size);
        // A tolerance of 1 allows for JPEG rounding. The only way the canvas can be all grey is if
        // the one tile along the long axis covers the screen.
        EXPECT_EQ(pixelsOtherThan(c.canvas, qRgb(90, 90, 90), 1), 0);
    }
}

} // namespace
} // namespace vernoa
