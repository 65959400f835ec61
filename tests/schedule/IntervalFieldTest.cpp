/*
 * Checks IntervalField's two static helpers on their own: corrected() gives the text the field
 * keeps, and minutes() gives the whole minutes counted from a text.
 */
#include "schedule/IntervalField.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vernoa;

// Text inside the range is kept exactly as typed, spaces and trailing letters included. Only
// non-numbers and out-of-range values become "1" or "999".
TEST(IntervalField, ClampsTheTextIntoOneToNineHundredNinetyNine)
{
    const struct
    {
        const char* typed;
        const char* held;
    } cases[] = {
        {"0", "1"},      {"abc", "1"},   {"", "1"},          {"-5", "1"},
        {"0.9", "1"},    {".", "1"},     {"1000", "999"},    {"999.5", "999"},
        {"9999", "999"}, {"2.5", "2.5"}, {"1", "1"},         {"999", "999"},
        {"10", "10"},    {" 7", " 7"},   {"12abc", "12abc"}, {"1.4", "1.4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntervalField::corrected(QString::fromUtf8(c.typed)), QString::fromUtf8(c.held))
            << '"' << c.typed << '"';
}

// "2.5" gives 2 and "3.5" gives 4, which shows ties rounding to even. "abc" counts as 0 here,
// although corrected() would turn it into "1".
TEST(IntervalField, CountsTheRoundedNumberTiesToEven)
{
    const struct
    {
        const char* text;
        int minutes;
    } cases[] = {{"2.5", 2},   {"3.5", 4}, {"1.5", 2},    {"1.4", 1}, {"10", 10},
                 {"999", 999}, {"abc", 0}, {"12abc", 12}, {" 7", 7},  {"998.5", 998}};
    for (const auto& c : cases)
        EXPECT_EQ(IntervalField::minutes(QString::fromUtf8(c.text)), c.minutes)
            << '"' << c.text << '"';
}

TEST(IntervalField, AHugeRunOfDigitsStaysInsideTheRange)
{
    // On 400 nines, corrected() clamps to "999", but minutes() on the raw text still returns more
    // than 999.
    const QString nines(400, QLatin1Char('9'));
    EXPECT_EQ(IntervalField::corrected(nines), QStringLiteral("999"));
    EXPECT_GT(IntervalField::minutes(nines), 999);
}
