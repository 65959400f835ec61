#include "wallpaper/LayoutGeometry.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <limits>

namespace vernoa {
namespace {

using test::kXga;
const QSize kOuter{324, 244};

struct RectCase
{
    QSize picture;
    QSize screen;
    QRect expected;
};

TEST(LayoutGeometry, CentreRect)
{
    const RectCase cases[] = {
        {{100, 50}, kXga, {462, 359, 100, 50}},
        // 1024/2 − 101/2 = 461.5 → 462 (even); 768/2 − 51/2 = 358.5 → 358 (even).
        {{101, 51}, kXga, {462, 358, 101, 51}},
        // 460.5 → 460.
        {{103, 53}, kXga, {460, 358, 103, 53}},
        // Larger than the screen: cut on all sides.
        {{2048, 1000}, kXga, {-512, -116, 2048, 1000}},
        {{0, 0}, kXga, {512, 384, 0, 0}},
    };
    for (const RectCase& c : cases)
        EXPECT_EQ(centreRect(c.picture, c.screen), c.expected) << c.picture.width();
}

TEST(LayoutGeometry, FitRectTouchesTwoEdges)
{
    const RectCase cases[] = {
        {{2048, 768}, kXga, {0, 192, 1024, 384}}, // s = 0.5
        {{100, 50}, kXga, {0, 128, 1024, 512}},   // s = 10.24
        {{50, 100}, kXga, {320, 0, 384, 768}},    // s = 7.68
        {{4000, 3000}, {1920, 1080}, {240, 0, 1440, 1080}},
        {{1024, 768}, kXga, {0, 0, 1024, 768}},
        {{0, 768}, kXga, {}},
    };
    for (const RectCase& c : cases)
        EXPECT_EQ(fitRect(c.picture, c.screen), c.expected) << c.picture.width();
    EXPECT_EQ(fitScale({2048, 768}, kXga), 0.5f);
}

TEST(LayoutGeometry, PreviewRectsUseTheOuterSize)
{
    // 100 × 50 centred: 324/1024 and 244/768 give 31.6 × 15.9 → 32 × 16 at 146.2, 114.1.
    EXPECT_EQ(previewCentreRect({100, 50}, kXga, kOuter), QRect(146, 114, 32, 16));
    // A screen-sized picture: the whole outer size, from 0, 0.
    EXPECT_EQ(previewCentreRect(kXga, kXga, kOuter), QRect(0, 0, 324, 244));
    // 2048 × 768 fitted: the 324 × 122 band at 0, 61.
    EXPECT_EQ(previewFitRect({2048, 768}, kXga, kOuter), QRect(0, 61, 324, 122));
    // 80 × 80 centred on 1920 × 1080: 80 · 324 / 1920 is 13.5 exactly → 14 (even).
    EXPECT_EQ(previewCentreRect({80, 80}, {1920, 1080}, kOuter).width(), 14);
    EXPECT_EQ(previewFitRect({0, 10}, kXga, kOuter), QRect());
}

TEST(LayoutGeometry, TheShownPartOfACentredPictureLandsWhereItBelongsInThePreview)
{
    struct Case
    {
        QSize picture;
        QRect shown; // what the 1024 × 768 canvas holds of it
        QRect expected;
    } const cases[] = {
        // Shown whole: exactly the picture's preview rectangle.
        {{100, 50}, {0, 0, 100, 50}, {146, 114, 32, 16}},
        {kXga, {0, 0, 1024, 768}, {0, 0, 324, 244}},
        // Larger than the screen: the picture lies at −12.02, −0.48 (rounded −12, 0), so its
        // lines from 2 land at 0.16, not at 0.64 → 1 below a line of background.
        {{1100, 771}, {38, 2, 1024, 768}, {0, 0, 324, 244}},
        {{4001, 2999}, {1488, 1116, 1024, 768}, {0, 0, 324, 244}},
        // One pixel over: cut on the right and at the bottom only.
        {{1025, 769}, {0, 0, 1024, 768}, {0, 0, 324, 244}},
        // Cut across, whole downwards: the width spans the preview, the height is the band's.
        {{2000, 100}, {488, 0, 1024, 100}, {0, 106, 324, 32}},
        {{100, 2000}, {0, 616, 100, 768}, {146, 0, 32, 244}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height());
        EXPECT_EQ(QRect(QPoint(0, 0), c.picture).intersected(c.shown), c.shown);
        EXPECT_EQ(previewCentrePart(c.picture, kXga, kOuter, c.shown), c.expected);
    }
}

TEST(LayoutGeometry, TileOrigins)
{
    const std::vector<int> columns = tileOrigins(100, 1024);
    ASSERT_EQ(columns.size(), 11u);
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(columns.back(), 1000);
    const std::vector<int> rows = tileOrigins(50, 768);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows.back(), 750);
    // No extent: no tile, instead of a loop that never ends.
    EXPECT_TRUE(tileOrigins(0, 1024).empty());
    EXPECT_TRUE(tileOrigins(-5, 1024).empty());
    // Wider than a 16-bit counter: one tile, no overflow.
    EXPECT_EQ(tileOrigins(40000, 1024), std::vector<int>{0});
    // 20000-pixel steps on a 32767-pixel screen: the third origin, 40000, is past 16 bits.
    EXPECT_EQ(tileOrigins(20000, 32767), (std::vector<int>{0, 20000}));
    EXPECT_EQ(tileOrigins(1, 3).size(), 3u);
}

TEST(LayoutGeometry, RoundToIntIsHalfEvenAndBounded)
{
    EXPECT_EQ(roundToInt(461.5), 462);
    EXPECT_EQ(roundToInt(460.5), 460);
    EXPECT_EQ(roundToInt(-2.5), -2);
    EXPECT_EQ(roundToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(roundToInt(-1e300), std::numeric_limits<int>::min());
}

} // namespace
} // namespace vernoa
