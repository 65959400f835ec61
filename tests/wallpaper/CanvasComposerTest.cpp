/*
 * Tests CanvasComposer, which decodes a picture file and draws it on a background-filled canvas of
 * a given screen size by layout (centre, tile, fit, stretch or an automatic choice between two of
 * them), along with a small preview image. Each test writes a picture built by the TestPictures
 * helpers into a temporary directory, calls compose, then checks every canvas or preview pixel
 * against a formula for where the picture must land. The helper renderLayout draws an in-memory
 * picture into a canvas prepared with filledImage. The static decodeRequest says which part of the
 * picture is decoded and at what size.
 */
#include "wallpaper/CanvasComposer.h"

#include "TestPictures.h"
#include "texts/WallpaperTexts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace vernoa {
namespace {

using test::coordinateColour;
using test::coordinatePicture;
using test::countDifferences;
using test::countWhere;
using test::encoded;

using test::kBack;
using test::kBackRgb;
using test::kXga;
using test::layout;

class CanvasComposerTest : public ::testing::Test
{
protected:
    // The temporary directory holds every picture a test writes; without it no path would exist,
    // so the test stops at once.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A real file for the composer to decode.
    QString save(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        // EXPECT rather than ASSERT: a failed write still returns the path, and compose then
        // reports the missing file.
        EXPECT_TRUE(test::writeFile(path, bytes));
        return path;
    }
    QString saveBmp(const QString& name, const QImage& image)
    {
        return save(name, encoded(image, "BMP"));
    }

    QTemporaryDir m_dir;
    // Default-constructed, so its preview uses the default frame whose 320 × 240 drawing area the
    // preview tests expect.
    CanvasComposer m_composer;
};

TEST_F(CanvasComposerTest, CentredPictureIsCopiedUnscaledOnTheBackground)
{
    const QString path = saveBmp("centre.bmp", coordinatePicture({100, 50}));
    const Composition c = m_composer.compose(path, layout(1), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.mode, RenderMode::Centre);
    EXPECT_EQ(c.pictureSize, QSize(100, 50));
    ASSERT_EQ(c.canvas.size(), kXga);
    // (1024 − 100) / 2 = 462 and (768 − 50) / 2 = 359: the picture's top left when centred.
    const QRect at(462, 359, 100, 50);
    QString first;
    // Tolerance 0 demands exact pixels; first receives the first mismatch so the failure message
    // can show it.
    EXPECT_EQ(countDifferences(
                  c.canvas,
                  [&](int x, int y) {
                      return at.contains(x, y) ? coordinateColour(x - at.x(), y - at.y())
                                               : kBackRgb;
                  },
                  0, &first),
              0)
        << first.toStdString();
}

TEST_F(CanvasComposerTest, TiledPictureRepeatsFromTheTopLeftAndIsCutAtTheEdges)
{
    // 11 columns (x = 0 … 1000) and 16 rows (y = 0 … 750); the last ones are cut.
    const QString path = saveBmp("tile.bmp", coordinatePicture({100, 50}));
    // Any colour will do here: the tiles cover every canvas pixel, so the background never shows.
    const QColor unused(0, 0, 0);
    const Composition c = m_composer.compose(path, layout(2), kXga, unused);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.mode, RenderMode::Tile);
    QString first;
    // Each canvas pixel repeats the picture at x mod 100, y mod 50, starting at the canvas's top
    // left.
    EXPECT_EQ(
        countDifferences(
            c.canvas, [](int x, int y) { return coordinateColour(x % 100, y % 50); }, 0, &first),
        0)
        << first.toStdString();
    // The cut last column shows the picture's first 24 columns, the last row its first 18 lines.
    EXPECT_EQ(c.canvas.pixel(1023, 767), coordinateColour(23, 17));
}

TEST_F(CanvasComposerTest, TilingCopesWithAOnePixelPicture)
{
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.setPixel(0, 0, qRgb(10, 20, 30));
    const Composition c =
        m_composer.compose(saveBmp("dot.bmp", dot), layout(2), {1920, 1080}, kBack);
    ASSERT_TRUE(c.ok());
    // 0x0A141E is the dot's colour 10, 20, 30 in hex; no pixel may differ from it.
    EXPECT_EQ(countWhere(c.canvas, [](int, int, QRgb rgb) { return rgb != 0x0A141E; }), 0);
}

struct EnlargeCase
{
    bool keepAspect;
    RenderMode mode;
    QRect drawn; // where the 2048 × 768 picture lands
    int scaleY;  // picture lines per canvas line
};

// Lets gtest name a failing parameter as "fit" or "stretch" instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const EnlargeCase& e)
{
    return os << (e.keepAspect ? "fit" : "stretch");
}

class EnlargeTest : public CanvasComposerTest, public ::testing::WithParamInterface<EnlargeCase>
{
};

TEST_P(EnlargeTest, DrawsTheWholePictureIntoItsRectangle)
{
    // 2 × 2 blocks of one colour: halving by area averaging is exact, so every pixel is known.
    const EnlargeCase& e = GetParam();
    // With blocks of two, halving a side maps each block onto one canvas pixel, so no blending
    // colour is left in doubt.
    const QString path = saveBmp("wide.bmp", coordinatePicture({2048, 768}, 2));
    const Composition c = m_composer.compose(path, layout(3, e.keepAspect), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.mode, e.mode);
    QString first;
    EXPECT_EQ(countDifferences(
                  c.canvas,
                  [&](int x, int y) {
                      if (!e.drawn.contains(x, y))
                          return kBackRgb;
                      // Fit halves both sides, so canvas pixel (x, y) shows block (x, y); Stretch
                      // halves only across, so canvas row y shows picture row y, which lies in
                      // block y / 2.
                      return coordinateColour(x - e.drawn.x(), (y - e.drawn.y()) / e.scaleY);
                  },
                  0, &first),
              0)
        << first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(FitAndStretch, EnlargeTest,
                         ::testing::Values(
                             // s = 0.5: 1024 × 384 at y = 192, the background above and below.
                             EnlargeCase{true, RenderMode::Fit, QRect(0, 192, 1024, 384), 1},
                             // 1024 × 768, the proportions ignored: halved across, lines kept.
                             EnlargeCase{false, RenderMode::Stretch, QRect(0, 0, 1024, 768), 2}));

struct AutomaticCase
{
    QSize picture;
    int threshold;
    RenderMode expected;
};

std::ostream& operator<<(std::ostream& os, const AutomaticCase& a)
{
    // Prints e.g. "400x300 at 35%" in a failing parameter's name.
    return os << a.picture.width() << "x" << a.picture.height() << " at " << a.threshold << "%";
}

class AutomaticTest : public CanvasComposerTest, public ::testing::WithParamInterface<AutomaticCase>
{
};

TEST_P(AutomaticTest, LargePicturesCentreAndSmallOnesTile)
{
    const AutomaticCase& a = GetParam();
    const QString path = saveBmp("auto.bmp", coordinatePicture(a.picture));
    // Mode 4 picks between the large layout (1, centre) and the small one (2, tile) by the
    // threshold percentage.
    const LayoutChoice choice{4, false, /*large*/ 1, /*small*/ 2, a.threshold};
    const Composition c = m_composer.compose(path, choice, kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    EXPECT_EQ(c.mode, a.expected);
    // Computed even for tiled cases, where the lambda ignores it.
    const QRect at = centreRect(a.picture, kXga);
    const auto expected = [&](int x, int y) {
        if (a.expected == RenderMode::Tile)
            return coordinateColour(x % a.picture.width(), y % a.picture.height());
        return at.contains(x, y) ? coordinateColour(x - at.x(), y - at.y()) : kBackRgb;
    };
    EXPECT_EQ(countDifferences(c.canvas, expected), 0);
}

// The p values match the smaller of the two side ratios against 1024 × 768: 400/1024 ≈ 39 %, and
// for 1024 × 200 it is 200/768 ≈ 26 % though the width is 100 %.
INSTANTIATE_TEST_SUITE_P(Thresholds, AutomaticTest,
                         ::testing::Values(
                             // p ≈ 39 at threshold 35: large.
                             AutomaticCase{{400, 300}, 35, RenderMode::Centre},
                             // p ≈ 26 at threshold 35: small.
                             AutomaticCase{{1024, 200}, 35, RenderMode::Tile},
                             // p = 50 exactly at threshold 50: large.
                             AutomaticCase{{512, 384}, 50, RenderMode::Centre},
                             // p ≈ 49.9 at threshold 50: small.
                             AutomaticCase{{512, 383}, 50, RenderMode::Tile}));

TEST_F(CanvasComposerTest, AutomaticLargeEnlargeWithoutTheRatioStretches)
{
    const QString path = saveBmp("large.bmp", coordinatePicture({400, 300}));
    // The large layout is 3 with keepAspect false, so the large 400 × 300 picture is stretched and
    // covers the whole canvas.
    const LayoutChoice choice{4, false, /*large*/ 3, /*small*/ 1, 35};
    const Composition c = m_composer.compose(path, choice, kXga, kBack);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.mode, RenderMode::Stretch);
    EXPECT_EQ(countWhere(c.canvas, [](int, int, QRgb rgb) { return rgb == kBackRgb; }), 0);
}

TEST_F(CanvasComposerTest, NoLayoutDrawsNothingAndLeavesThePreviewAlone)
{
    const QString path = saveBmp("none.bmp", coordinatePicture({100, 50}));
    // 0, 5 and −1 lie outside the layout numbers 1 to 4 used elsewhere; each must give
    // RenderMode::None yet still count as success.
    for (const int mode : {0, 5, -1}) {
        const Composition c = m_composer.compose(path, layout(mode), kXga, kBack);
        EXPECT_TRUE(c.ok()) << mode;
        EXPECT_EQ(c.mode, RenderMode::None) << mode;
        ASSERT_EQ(c.canvas.size(), kXga) << mode;
        EXPECT_EQ(countWhere(c.canvas, [](int, int, QRgb rgb) { return rgb != kBackRgb; }), 0);
        // With nothing drawn no preview is made, while the canvas is still the background size and
        // colour.
        EXPECT_TRUE(c.preview.isNull()) << mode;
    }
}

TEST_F(CanvasComposerTest, CentredPreviewIsThirtyTwoBySixteenAt146_114)
{
    const QString path = saveBmp("centre.bmp", coordinatePicture({100, 50}));
    const Composition c = m_composer.compose(path, layout(1), kXga, kBack);
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.preview.size(), QSize(320, 240));
    // The numbers match a 324 × 244 box of which the first 320 × 240 are kept: 462 · 324/1024 ≈
    // 146, 359 · 244/768 ≈ 114, 100 · 324/1024 ≈ 32, 50 · 244/768 ≈ 16.
    const QRect at(146, 114, 32, 16);
    QString first;
    EXPECT_EQ(countWhere(
                  c.preview,
                  [&](int x, int y, QRgb rgb) { return at.contains(x, y) == (rgb == kBackRgb); },
                  &first),
              0)
        << first.toStdString();
    // Upright and unmirrored: red grows to the right (x), green downwards (y).
    EXPECT_LT(qRed(c.preview.pixel(146, 120)), 10);
    // Column 177 is the last of the 32 preview columns starting at 146, so it shows the picture's
    // right edge.
    EXPECT_GT(qRed(c.preview.pixel(177, 120)), 90);
    EXPECT_LT(qGreen(c.preview.pixel(160, 114)), 10);
    // Row 129 is the last of the 16 rows starting at 114, the picture's bottom edge.
    EXPECT_GT(qGreen(c.preview.pixel(160, 129)), 40);
}

TEST_F(CanvasComposerTest, ACentredPictureLargerThanTheScreenCoversTheWholePreview)
{
    struct Case
    {
        const char* name;
        QSize size;
        const char* format;
    } const cases[] = {
        {"wide.bmp", {1100, 771}, "BMP"},
        {"photo.jpg", {4001, 2999}, "JPEG"},
        {"just-over.bmp", {1025, 769}, "BMP"},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case's file name, since the loop shares one test.
        SCOPED_TRACE(c.name);
        const QString path = save(c.name, encoded(coordinatePicture(c.size), c.format));
        const Composition composed = m_composer.compose(path, layout(1), kXga, kBack);
        ASSERT_TRUE(composed.ok()) << texts::compositionError(composed.error).toStdString();
        // pictureSize reports the decoded picture's own size, not the part that fits the screen.
        ASSERT_EQ(composed.pictureSize, c.size);
        ASSERT_EQ(composed.preview.size(), QSize(320, 240));
        QString first;
        EXPECT_EQ(countWhere(
                      composed.preview, [](int, int, QRgb rgb) { return rgb == kBackRgb; }, &first),
                  0)
            << first.toStdString();
        // The canvas's top left corner is the preview's: the picture's pixel there, shrunk.
        const QPoint corner = -centreRect(c.size, kXga).topLeft();
        // The + 1 and the tolerance of 12 allow for averaging neighbouring pixels when shrinking
        // to the preview.
        EXPECT_TRUE(test::near(composed.preview.pixel(0, 0),
                               coordinateColour(corner.x() + 1, corner.y() + 1), 12))
            << std::hex << composed.preview.pixel(0, 0);
    }
}

TEST_F(CanvasComposerTest, ACentredPictureCutOnOneSideSpansThePreviewThatWay)
{
    // 2000 × 100: the band of the picture's own height at y = 106, across the whole preview.
    const QString path = saveBmp("band.bmp", coordinatePicture({2000, 100}));
    const Composition c = m_composer.compose(path, layout(1), kXga, kBack);
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    // Centred, the 100-line band starts at canvas y = 334; 334 · 244/768 ≈ 106 and 100 · 244/768 ≈
    // 32.
    const QRect band(0, 106, 320, 32);
    QString first;
    EXPECT_EQ(countWhere(
                  c.preview,
                  [&](int x, int y, QRgb rgb) { return band.contains(x, y) == (rgb == kBackRgb); },
                  &first),
              0)
        << first.toStdString();
}

TEST_F(CanvasComposerTest, FittedPreviewIsABandOf324By122WhoseLastColumnsAreCut)
{
    // Dark grey with a green stripe on the left and a white one on the right, 24 pixels each:
    // at 324/2048 the white stripe falls into columns 320 to 323, outside the drawing area.
    QImage picture(2048, 768, QImage::Format_RGB32);
    picture.fill(qRgb(60, 60, 60));
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 24; ++x) {
            picture.setPixel(x, y, qRgb(0, 255, 0));
            picture.setPixel(2047 - x, y, qRgb(255, 255, 255));
        }
    const Composition c =
        m_composer.compose(saveBmp("band.bmp", picture), layout(3, true), kXga, kBack);
    ASSERT_TRUE(c.ok());
    // Fitted, the 2048 × 768 picture becomes 1024 × 384 at y = 192; in the box that is 324 wide,
    // 122 tall at y = 61, and only 320 columns are kept.
    const QRect band(0, 61, 320, 122);
    QString first;
    EXPECT_EQ(countWhere(
                  c.preview,
                  [&](int x, int y, QRgb rgb) { return band.contains(x, y) == (rgb == kBackRgb); },
                  &first),
              0)
        << first.toStdString();
    EXPECT_GT(qGreen(c.preview.pixel(0, 120)), 200);
    EXPECT_LT(qRed(c.preview.pixel(0, 120)), 60);
    // These last kept columns must be the grey body, not the white stripe that was cut away.
    for (int x = 316; x < 320; ++x)
        EXPECT_LT(qRed(c.preview.pixel(x, 120)), 100) << x;
}

TEST_F(CanvasComposerTest, TiledAndStretchedPreviewsFillTheDrawingArea)
{
    const QString path = saveBmp("fill.bmp", coordinatePicture({100, 50}));
    // Tile (2) and stretch without keepAspect (3) both cover the canvas, so no preview pixel may
    // show the background.
    for (const int mode : {2, 3}) {
        const Composition c = m_composer.compose(path, layout(mode, false), kXga, kBack);
        ASSERT_TRUE(c.ok());
        ASSERT_EQ(c.preview.size(), QSize(320, 240));
        EXPECT_EQ(countWhere(c.preview, [](int, int, QRgb rgb) { return rgb == kBackRgb; }), 0)
            << mode;
    }
    // Stretched, the picture's corners are the preview's corners.
    const Composition c = m_composer.compose(path, layout(3, false), kXga, kBack);
    EXPECT_LT(qRed(c.preview.pixel(0, 0)), 10);
    EXPECT_LT(qGreen(c.preview.pixel(0, 0)), 10);
    // Stretched, the preview's bottom right shows the picture's bottom right, where red and green
    // are high.
    EXPECT_GT(qRed(c.preview.pixel(319, 239)), 90);
    EXPECT_GT(qGreen(c.preview.pixel(319, 239)), 40);
}

TEST_F(CanvasComposerTest, PreviewFollowsTheGivenFrame)
{
    // At another number of twips per pixel the box has other sizes; the rules stay.
    const CanvasComposer composer(PreviewFrame{{648, 488}, {640, 480}});
    const Composition c =
        composer.compose(saveBmp("c.bmp", coordinatePicture({100, 50})), layout(1), kXga, kBack);
    ASSERT_EQ(c.preview.size(), QSize(640, 480));
    const QRect at = previewCentreRect({100, 50}, kXga, {648, 488});
    EXPECT_EQ(at, QRect(292, 228, 63, 32));
    EXPECT_EQ(
        countWhere(c.preview,
                   [&](int x, int y, QRgb rgb) { return at.contains(x, y) == (rgb == kBackRgb); }),
        0);
}

TEST(DecodeRequest, OnlyWhatTheLayoutShowsAtTheSizeItIsDrawn)
{
    struct Case
    {
        RenderMode mode;
        QSize picture;
        QRect region;
        QSize output;
    } const cases[] = {
        {RenderMode::Centre, {100, 50}, {0, 0, 100, 50}, {100, 50}},
        // Centred at −512, −116: the middle 1024 × 768 shows.
        {RenderMode::Centre, {2048, 1000}, {512, 116, 1024, 768}, {1024, 768}},
        {RenderMode::Tile, {2048, 100}, {0, 0, 1024, 100}, {1024, 100}},
        {RenderMode::Tile, {100, 50}, {0, 0, 100, 50}, {100, 50}},
        {RenderMode::Fit, {2048, 768}, {0, 0, 2048, 768}, {1024, 384}},
        {RenderMode::Fit, {100, 50}, {0, 0, 100, 50}, {1024, 512}},
        {RenderMode::Stretch, {20000, 20000}, {0, 0, 20000, 20000}, {1024, 768}},
    };
    for (const Case& c : cases) {
        const auto request = CanvasComposer::decodeRequest(c.mode, c.picture, kXga);
        EXPECT_EQ(request.region, c.region) << static_cast<int>(c.mode) << " " << c.picture.width();
        EXPECT_EQ(request.outputSize, c.output) << static_cast<int>(c.mode);
    }
}

TEST_F(CanvasComposerTest, RenderLayoutDrawsAnInMemoryPicture)
{
    Composition into;
    // renderLayout draws into an existing composition, so its canvas must already hold the
    // background.
    into.canvas = CanvasComposer::filledImage(kXga, kBack);
    m_composer.renderLayout(RenderMode::Centre, SourcePicture::whole(coordinatePicture({100, 50})),
                            kBack, into);
    EXPECT_EQ(into.canvas.pixel(462, 359), coordinateColour(0, 0));
    // The mask drops the alpha byte, which kBackRgb does not carry.
    EXPECT_EQ(into.canvas.pixel(461, 359) & 0xFFFFFF, kBackRgb);
    EXPECT_EQ(into.preview.size(), QSize(320, 240));
}

TEST_F(CanvasComposerTest, APictureDecodedAtTheScreensSizeIsTheCanvasUnlessSomethingShowsThrough)
{
    // Centred, fitted and stretched alike: an opaque picture that lands on every pixel of the
    // canvas unscaled is the canvas, pixel for pixel; a translucent one is still drawn over the
    // background colour.
    for (const RenderMode mode : {RenderMode::Centre, RenderMode::Fit, RenderMode::Stretch}) {
        const QImage opaque = coordinatePicture(kXga);
        Composition into;
        into.canvas = CanvasComposer::filledImage(kXga, kBack);
        m_composer.renderLayout(mode, SourcePicture::whole(opaque), kBack, into);
        // Equal bit pointers mean the canvas holds the picture's own pixel buffer rather than a
        // redrawn copy.
        EXPECT_EQ(into.canvas.constBits(), opaque.constBits()) << static_cast<int>(mode);
        EXPECT_EQ(countDifferences(into.canvas, coordinateColour, 0), 0) << static_cast<int>(mode);
        EXPECT_EQ(into.preview.size(), QSize(320, 240));

        QImage translucent(kXga, QImage::Format_ARGB32);
        translucent.fill(QColor(255, 255, 255, 0));
        into.canvas = CanvasComposer::filledImage(kXga, kBack);
        // A fully transparent picture must be blended over the background, so the canvas keeps the
        // background colour.
        m_composer.renderLayout(mode, SourcePicture::whole(translucent), kBack, into);
        EXPECT_EQ(into.canvas.pixel(10, 10) & 0xFFFFFF, kBackRgb) << static_cast<int>(mode);
    }
}

} // namespace
} // namespace vernoa
