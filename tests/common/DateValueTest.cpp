/*
 * Checks a day count for civil date-times: whole days since 1899-12-30 plus the time of day as a
 * fraction, converted both ways, split into parts and shifted by seconds.
 */
#include "common/DateValue.h"

#include <gtest/gtest.h>

using namespace vernoa;

TEST(DateValue, KnownMomentsAndTheirValues)
{
    // Each pair must round-trip both ways; 1900-01-01 12:00 is two days after the epoch plus half
    // a day, 2.5.
    const struct
    {
        CivilDateTime moment;
        double value;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1899, 12, 31, 0, 0, 0}, 1.0},
        {{1900, 1, 1, 12, 0, 0}, 2.5},
        {{2000, 1, 1, 0, 0, 0}, 36526.0},
        {{2026, 12, 13, 6, 0, 0}, 46369.25},
        {{1899, 12, 29, 6, 0, 0}, -1.25}, // before the epoch the fraction still counts forwards
        {{1800, 3, 1, 18, 0, 0}, -36463.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toDateValue(c.moment), c.value) << c.value;
        EXPECT_EQ(fromDateValue(c.value), c.moment) << c.value;
    }
}

TEST(DateValue, PartsOfAValue)
{
    const double v = toDateValue({2026, 12, 13, 10, 0, 30});
    EXPECT_EQ(secondsOfDay(v), 10 * 3600 + 30);
    EXPECT_DOUBLE_EQ(datePart(v), toDateValue({2026, 12, 13, 0, 0, 0}));
    EXPECT_EQ(fromDateValue(timePart(v)), (CivilDateTime{1899, 12, 30, 10, 0, 30}));
    // A time of day alone plus a date alone is the moment again.
    EXPECT_EQ(fromDateValue(datePart(v) + timePart(v)), fromDateValue(v));
    // For a negative value the fraction still adds time: -1.25 is day -1, 1899-12-29, plus 0.25 of
    // a day, 6 hours.
    EXPECT_EQ(secondsOfDay(-1.25), 6 * 3600);
}

TEST(DateValue, AddingSecondsCrossesMidnightAndYears)
{
    const double lateEvening = toDateValue({2026, 12, 31, 23, 55, 0});
    EXPECT_EQ(fromDateValue(addSeconds(lateEvening, 10 * 60)),
              (CivilDateTime{2027, 1, 1, 0, 5, 0}));
    EXPECT_EQ(fromDateValue(addSeconds(lateEvening, -24 * 3600)),
              (CivilDateTime{2026, 12, 30, 23, 55, 0}));
    // Going back 18 hours from 0.0 lands on -1.25, not -0.75, so addSeconds moves through calendar
    // time rather than the bare number.
    EXPECT_EQ(fromDateValue(addSeconds(0.0, -18 * 3600)), (CivilDateTime{1899, 12, 29, 6, 0, 0}));
    EXPECT_EQ(fromDateValue(toDateValue({2024, 2, 28, 12, 0, 0}) + 1),
              (CivilDateTime{2024, 2, 29, 12, 0, 0}));
}
