#include "wallpaper/Rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vernoa;

TEST(Rotation, AscendingAndDescendingWrapAround)
{
    const struct
    {
        ChangeOrder order;
        int count, from, to;
    } cases[] = {
        {ChangeOrder::Ascending, 5, 4, 0},  {ChangeOrder::Ascending, 5, 1, 2},
        {ChangeOrder::Ascending, 5, -1, 0}, {ChangeOrder::Ascending, 1, 0, 0},
        {ChangeOrder::Descending, 5, 0, 4}, {ChangeOrder::Descending, 5, -1, 4},
        {ChangeOrder::Descending, 5, 3, 2}, {ChangeOrder::Descending, 1, 0, 0},
    };
    for (const auto& c : cases) {
        Rotation r;
        r.reset(c.count);
        EXPECT_EQ(r.advance(c.from, c.order), c.to)
            << static_cast<int>(c.order) << " " << c.count << " from " << c.from;
        // The plain orders leave the random cycle alone.
        EXPECT_EQ(r.usedFlags(), std::vector<bool>(static_cast<std::size_t>(c.count), false));
    }
}

TEST(Rotation, RandomShowsEveryEntryOnceAndNeverTheSameTwiceInARow)
{
    for (int trial = 0; trial < 200; ++trial) {
        Rotation r;
        r.reset(4);
        std::set<int> seen;
        int index = -1;
        for (int pick = 0; pick < 4; ++pick) {
            const int next = r.advance(index, ChangeOrder::Random);
            ASSERT_GE(next, 0);
            ASSERT_LT(next, 4);
            EXPECT_NE(next, index);
            seen.insert(next);
            index = next;
        }
        EXPECT_EQ(seen.size(), 4u);
        // The cycle is complete and cleared; the fifth pick still differs from the fourth.
        EXPECT_EQ(r.usedFlags(), std::vector<bool>(4, false));
        EXPECT_NE(r.advance(index, ChangeOrder::Random), index);
    }
}

TEST(Rotation, SwitchingOrderKeepsTheFlagsAndANewFolderClearsThem)
{
    Rotation r;
    r.reset(5);
    int index = r.advance(-1, ChangeOrder::Random);
    index = r.advance(index, ChangeOrder::Random);
    const std::vector<bool> flags = r.usedFlags();
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 2);

    index = r.advance(index, ChangeOrder::Ascending);
    r.advance(index, ChangeOrder::Descending);
    EXPECT_EQ(r.usedFlags(), flags);

    r.reset(5);
    EXPECT_EQ(r.usedFlags(), std::vector<bool>(5, false));
    r.reset(0);
    EXPECT_EQ(r.usedFlags().size(), 1u); // bound max(count - 1, 0)
}

TEST(Rotation, AListReadAgainKeepsTheFlagsOfTheEntriesThatRemain)
{
    // Flags before: entries 1 and 3 of five were shown in this cycle.
    const std::vector<bool> before = {false, true, false, true, false};
    const struct
    {
        const char* what;
        std::vector<int> previous; // where each new entry was, -1 for a new one
        std::vector<bool> after;
    } cases[] = {
        {"nothing moved", {0, 1, 2, 3, 4}, {false, true, false, true, false}},
        {"entry 1 removed", {0, 2, 3, 4}, {false, false, true, false}},
        {"entry 2 removed", {0, 1, 3, 4}, {false, true, true, false}},
        {"one added at the front", {-1, 0, 1, 2, 3, 4}, {false, false, true, false, true, false}},
        {"one added, one removed", {0, 1, -1, 3}, {false, true, false, true}},
        {"all gone", {}, {false}}, // bound max(count - 1, 0)
    };
    for (const auto& c : cases) {
        Rotation r;
        r.reset(5);
        // Shown at random until exactly entries 1 and 3 are flagged.
        while (r.usedFlags() != before) {
            r.reset(5);
            int index = r.advance(-1, ChangeOrder::Random);
            index = r.advance(index, ChangeOrder::Random);
        }
        r.follow(c.previous);
        EXPECT_EQ(r.count(), static_cast<int>(c.previous.size())) << c.what;
        EXPECT_EQ(r.usedFlags(), c.after) << c.what;
    }
}

TEST(Rotation, RandomAlwaysEndsWithinTheList)
{
    // One entry: the only candidate is the one on screen.
    for (int from : {-1, 0}) {
        Rotation one;
        one.reset(1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(one.advance(from, ChangeOrder::Random), 0);
    }
    // Two entries, the unused one picked by hand: nothing is left to pick in this cycle.
    Rotation two;
    two.reset(2);
    const int first = two.advance(-1, ChangeOrder::Random);
    const int byHand = 1 - first; // the user clicks the other entry
    EXPECT_EQ(two.advance(byHand, ChangeOrder::Random), first);
}

TEST(RandomBetween, StaysInRangeAndStirsOnEveryCall)
{
    RandomGenerator a(42), b(42);
    std::set<int> values;
    for (int i = 0; i < 2000; ++i) {
        const int v = randomBetween(3, 7, a, 1000);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 7);
        values.insert(v);
        const int zero = randomBetween(0, 0, b, 1000);
        ASSERT_TRUE(zero == 0 || zero == 1); // the classic rule: 0..0 means 0..1
    }
    EXPECT_EQ(values.size(), 5u);

    // The same timer reading twice does not repeat the draw: stirring does not restart.
    RandomGenerator g(7);
    std::set<int> draws;
    for (int i = 0; i < 20; ++i)
        draws.insert(randomBetween(0, 1000000, g, 123456));
    EXPECT_GT(draws.size(), 15u);
    // Different timer readings lead equal generators apart.
    RandomGenerator p(1), q(1);
    EXPECT_NE(randomBetween(0, 1000000, p, 1), randomBetween(0, 1000000, q, 2));
}
