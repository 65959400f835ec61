/*
 * Checks chooseRenderMode and isLargePicture against a table of layout choices, picture sizes and
 * screen sizes, most on a 1024 × 768 screen. Each ModeCase row builds a LayoutChoice and names the
 * RenderMode it must give; the automatic helper fills a choice with code 4, a threshold and the
 * sub-choices for large and small pictures. The rows cover fixed layouts, codes outside 1 to 4,
 * threshold boundaries, rounding in single precision and sub-choices that draw nothing.
 */
#include "wallpaper/LayoutChoice.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace vernoa {
namespace {

// One row of the table; its name becomes the test's name, so each row's name must stay unique once
// turned into a test name.
struct ModeCase
{
    const char* name;
    // Field order, as automatic shows: layout code, keep the ratio, sub-choice for large pictures,
    // sub-choice for small ones, threshold in percent.
    LayoutChoice choice;
    QSize picture;
    QSize screen;
    RenderMode expected;
};

// Lets gtest print a failing row by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const ModeCase& c)
{
    return os << c.name;
}

// Layout codes as LayoutChoice holds them; the rows expect 0, 5 and -1 to give RenderMode::None.
constexpr int kCentre = 1;
constexpr int kTile = 2;
constexpr int kEnlarge = 3;
constexpr int kAuto = 4;

using test::kXga;

class ChooseRenderMode : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(ChooseRenderMode, FollowsTheLayoutRules)
{
    const ModeCase& c = GetParam();
    EXPECT_EQ(chooseRenderMode(c.choice, c.picture, c.screen), c.expected);
}

// Automatic layout: large pictures centre (1), small ones tile (2), unless a row says otherwise.
LayoutChoice automatic(int threshold, int large = kCentre, int small = kTile, bool keep = false)
{
    // Builds the choice in the field order mode, keep, large, small, threshold, so automatic(35)
    // is {4, false, 1, 2, 35}.
    return {kAuto, keep, large, small, threshold};
}

// Threshold rows use p, the smaller of the picture's width and height as a percentage of the
// screen's: 512 × 384 on 1024 × 768 is 50 and 50, so p = 50, and threshold 50 calls it large; with
// 512 × 383, 383 / 768 is about 49.9, so small; 4000 × 383 is small because its height decides. A
// picture of width 0 has p = 0, below threshold 1.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ChooseRenderMode,
    ::testing::Values(
        ModeCase{"centre", {kCentre, false, 0, 0, 0}, {100, 50}, kXga, RenderMode::Centre},
        ModeCase{"tile", {kTile, true, 0, 0, 0}, {100, 50}, kXga, RenderMode::Tile},
        ModeCase{"enlarge keeping the ratio fits",
                 {kEnlarge, true, 0, 0, 0},
                 {2048, 768},
                 kXga,
                 RenderMode::Fit},
        ModeCase{"enlarge ignoring the ratio stretches",
                 {kEnlarge, false, 0, 0, 0},
                 {2048, 768},
                 kXga,
                 RenderMode::Stretch},
        ModeCase{"no layout chosen yet", {0, true, 1, 1, 0}, {100, 50}, kXga, RenderMode::None},
        ModeCase{"unknown layout 5", {5, true, 1, 1, 0}, {100, 50}, kXga, RenderMode::None},
        ModeCase{"unknown layout -1", {-1, true, 1, 1, 0}, {100, 50}, kXga, RenderMode::None},
        // The written threshold cases on 1024 × 768.
        ModeCase{
            "400x300 is p=39 >= 35: large", automatic(35), {400, 300}, kXga, RenderMode::Centre},
        ModeCase{
            "1024x200 is p=26 < 35: small", automatic(35), {1024, 200}, kXga, RenderMode::Tile},
        ModeCase{
            "512x384 is exactly 50: large", automatic(50), {512, 384}, kXga, RenderMode::Centre},
        ModeCase{
            "512x383 is just under 50: small", automatic(50), {512, 383}, kXga, RenderMode::Tile},
        ModeCase{"the smaller ratio decides", automatic(50), {4000, 383}, kXga, RenderMode::Tile},
        ModeCase{
            "threshold 0: everything is large", automatic(0), {1, 1}, kXga, RenderMode::Centre},
        ModeCase{"threshold 100: only a screen-sized picture is large",
                 automatic(100),
                 {1024, 768},
                 kXga,
                 RenderMode::Centre},
        ModeCase{"threshold 100: one pixel short is small",
                 automatic(100),
                 {1023, 768},
                 kXga,
                 RenderMode::Tile},
        // Single precision: 530 / 1000 is 0.53000000 in single, times 100 is 52.9999962, so a
        // threshold of 53 finds it small; exact arithmetic would call it large.
        ModeCase{"single precision: 530 of 1000 is below 53",
                 automatic(53),
                 {530, 4000},
                 {1000, 800},
                 RenderMode::Tile},
        // 290 / 1000 × 100 is 29 exactly in single precision (28.999999999999996 in double).
        ModeCase{"single precision: 290 of 1000 is 29",
                 automatic(29),
                 {290, 4000},
                 {1000, 800},
                 RenderMode::Centre},
        ModeCase{"large enlarge, ratio ignored: stretched",
                 automatic(35, kEnlarge, kTile, false),
                 {400, 300},
                 kXga,
                 RenderMode::Stretch},
        ModeCase{"large enlarge, ratio kept: fitted",
                 automatic(35, kEnlarge, kTile, true),
                 {400, 300},
                 kXga,
                 RenderMode::Fit},
        ModeCase{"small enlarge, ratio kept: fitted",
                 automatic(35, kCentre, kEnlarge, true),
                 {100, 50},
                 kXga,
                 RenderMode::Fit},
        ModeCase{"small sub-choice 0 draws nothing",
                 automatic(35, kCentre, 0),
                 {100, 50},
                 kXga,
                 RenderMode::None},
        ModeCase{"large sub-choice 4 draws nothing",
                 automatic(35, 4, kTile),
                 {400, 300},
                 kXga,
                 RenderMode::None},
        ModeCase{"a picture of no width is small", automatic(1), {0, 300}, kXga, RenderMode::Tile}),
    [](const ::testing::TestParamInfo<ModeCase>& info) {
        // gtest accepts only letters, digits and underscores in test names, so every other
        // character becomes '_': "unknown layout -1" gives "unknown_layout__1".
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(IsLargePicture, ExactlyAtTheThresholdCountsAsLarge)
{
    // p = 50 exactly: "Size > p" is false.
    EXPECT_TRUE(isLargePicture(50, {512, 384}, kXga));
    // The same picture is 50 percent on both axes, so one more than that in the threshold makes it
    // small.
    EXPECT_FALSE(isLargePicture(51, {512, 384}, kXga));
    // 350 / 1000 gives 35 exactly once the product is rounded to single precision.
    EXPECT_TRUE(isLargePicture(35, {350, 280}, {1000, 800}));
}

} // namespace
} // namespace vernoa
