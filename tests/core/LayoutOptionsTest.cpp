#include "core/LayoutOptions.h"

#include <gtest/gtest.h>

using namespace vernoa;

namespace {
const ColorValue kGreen = ColorValue::fromRgb(0, 255, 0);

// The start-up's order: the box and the colour are restored first, then the layout is
// selected, then the two automatic sub-choices.
LayoutOptions startedWith(int align, int large, int small, bool newBackColor)
{
    LayoutOptions o;
    o.setBackColorChecked(newBackColor);
    o.setChosenBackColor(kGreen);
    o.selectLayout(static_cast<LayoutMode>(align));
    o.selectLargeMode(static_cast<SizeMode>(large));
    o.selectSmallMode(static_cast<SizeMode>(small));
    return o;
}
} // namespace

TEST(LayoutOptions, EveryStoredCombinationStartsWithTheRightColourAndEnabledStates)
{
    for (int align = 1; align <= 4; ++align) {
        for (int large = 1; large <= 3; ++large) {
            for (int small = 1; small <= 3; ++small) {
                for (const bool box : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "Align=" << align << " LargeMode=" << large
                                 << " SmallMode=" << small << " NewBackColor=" << box);
                    const LayoutOptions o = startedWith(align, large, small, box);
                    // When the layout is selected the sub-choices still show "拡大" and
                    // "並べて", so the automatic layout can have a background colour then.
                    const bool boxUsableAtLayout = align == 1 || align == 3 || align == 4;
                    const bool enlarges = align == 4 && (large == 3 || small == 3);
                    EXPECT_EQ(o.backColor(), boxUsableAtLayout && box ? kGreen : kDefaultBackColor);
                    EXPECT_EQ(o.swatchVisible(), boxUsableAtLayout && box);
                    EXPECT_EQ(o.backColorEnabled(), align == 1 || align == 3 || enlarges);
                    EXPECT_EQ(o.keepAspectEnabled(), align == 3 || enlarges);
                    EXPECT_EQ(o.autoEnabled(), align == 4);
                    EXPECT_EQ(o.chosenBackColor(), kGreen); // never lost, whatever is in effect
                    const LayoutChoice c = o.choice();
                    EXPECT_EQ(c.layoutMode, align);
                    EXPECT_EQ(c.largeMode, large);
                    EXPECT_EQ(c.smallMode, small);
                }
            }
        }
    }
}

TEST(LayoutOptions, TheSwatchFollowsClicksOnTheLayoutAndTheBoxButNotOnTheSubChoices)
{
    LayoutOptions o;
    o.selectLayout(LayoutMode::Centre);
    o.clickBackColor(true);
    o.setChosenBackColor(kGreen);
    EXPECT_EQ(o.backColor(), kGreen);

    o.selectLayout(LayoutMode::Tile); // tiles cover the screen
    EXPECT_FALSE(o.backColorEnabled());
    EXPECT_TRUE(o.backColorChecked()); // the mark stays
    EXPECT_EQ(o.backColor(), kDefaultBackColor);
    EXPECT_FALSE(o.swatchVisible());

    o.selectLayout(
        LayoutMode::Automatic); // automatic with "拡大" for large pictures: a colour again
    EXPECT_EQ(o.backColor(), kGreen);
    o.selectLargeMode(
        SizeMode::Centre); // no sub-choice enlarges any more: the box is off, the swatch stays
    EXPECT_FALSE(o.backColorEnabled());
    EXPECT_EQ(o.backColor(), kGreen);
    EXPECT_TRUE(o.swatchVisible());

    // A click on the box runs its rule even when the mark does not change; setting it to what
    // it holds does not.
    o.selectLayout(LayoutMode::Centre);
    o.setBackColorChecked(true);
    EXPECT_EQ(o.backColor(), kGreen);
    o.clickBackColor(false);
    EXPECT_EQ(o.backColor(), kDefaultBackColor);
    EXPECT_FALSE(o.swatchVisible());
}

TEST(LayoutOptions, TheThresholdFieldAndBarStayEqual)
{
    const struct
    {
        const char* typed;
        int value;
        const char* shown;
    } cases[] = {
        {"80", 80, "80"}, {"2.5", 2, "2"},  {"150", 100, "100"}, {"-4", 0, "0"},
        {"abc", 0, "0"},  {"35", 35, "35"}, // unchanged: the field keeps what was typed
    };
    for (const auto& c : cases) {
        LayoutOptions o;
        o.setThresholdText(QString::fromUtf8(c.typed));
        EXPECT_EQ(o.threshold(), c.value) << c.typed;
        EXPECT_EQ(o.thresholdText().toStdString(), c.shown) << c.typed;
    }
    LayoutOptions o;
    o.setThreshold(81);
    EXPECT_EQ(o.thresholdText(), "81");
}
