/*
 * Covers the number-text helpers. leadingNumber reads the longest decimal prefix of a text and
 * gives 0 when there is none. roundHalfEven and the range-checked toInt16 and toInt32 turn a
 * double into an integer, or into nothing when it does not fit. formatSingle writes a value as the
 * shortest plain decimal that reads back to the same single-precision float. The last test ties
 * formatting to reading, which is why the formatter must never produce an exponent.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vernoa;

TEST(NumberText, LeadingNumberTakesTheLongestNumericPrefix)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"42", 42},  {"2.5", 2.5},     {"-1", -1},
        {"+7", 7},   {"12abc", 12},    {"abc", 0},
        {"", 0},     {"  35", 35},     {"3.", 3},
        {".5", 0.5}, {"-.25x", -0.25}, {"1.2.3", 1.2},
        {"1e3", 1},  {"-", 0},         {"--1", 0},
        {"0x1F", 0}, {"1935", 1935},   {"-2147483647", -2147483647.0},
    };
    // Leading spaces are skipped and one sign is allowed. An exponent or a hex prefix ends the
    // number, so "1e3" is 1 and "0x1F" is just the 0 before the x. A second dot also stops the
    // read, so "1.2.3" is 1.2, and "--1" has no digits after its one sign, so it is 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, HugeNumbersDoNotStopTheConversion)
{
    const std::string digits(400, '9');
    // Four hundred nines overflow a double to infinity instead of failing the read. The integer
    // conversions then refuse that infinity as out of range, with either sign.
    EXPECT_TRUE(std::isinf(leadingNumber(digits)));
    EXPECT_FALSE(toInt16(leadingNumber(digits)).has_value());
    EXPECT_FALSE(toInt32(leadingNumber("-" + digits)).has_value());
}

TEST(NumberText, RoundsHalfToEven)
{
    const struct
    {
        double in, out;
    } cases[] = {{2.5, 2},     {3.5, 4},     {-2.5, -2},     {-3.5, -4}, {461.5, 462},
                 {460.5, 460}, {0.49999, 0}, {1.5000001, 2}, {-0.5, -0}, {7, 7}};
    // Only exact halves are ties, and a tie goes to the even neighbour: 461.5 goes up to 462 but
    // 460.5 stays at 460. 1.5000001 is above the half, so it rounds to 2, and 0.49999 is below it,
    // so it gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(NumberText, IntegerConversionsCheckTheirRange)
{
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_EQ(toInt16(-32768), -32768);
    EXPECT_FALSE(toInt16(32767.5)); // rounds to 32768
    EXPECT_FALSE(toInt16(70000));
    EXPECT_EQ(toInt32(-2147483647.0), -2147483647);
    EXPECT_EQ(toInt32(2147483647.0), 2147483647);
    EXPECT_FALSE(toInt32(2147483648.0));
    // NaN has no integer to round to, so the conversion gives no value.
    EXPECT_FALSE(toInt16(std::nan("")));
}

TEST(NumberText, FormatsTheShortestSingleText)
{
    const struct
    {
        double in;
        const char* out;
    } cases[] = {{1935, "1935"},
                 {0, "0"},
                 {-0.0, "0"},
                 {-5, "-5"},
                 {1234.5, "1234.5"},
                 {2647.5, "2647.5"},
                 {0.1, "0.1"},
                 {2880.25, "2880.25"},
                 {1.0 / 3, "0.33333334"},
                 // Large and small numbers stay plain decimals: an exponent would read back as
                 // its leading digits alone ("3e+05" -> 3).
                 {300000, "300000"},
                 {-300000, "-300000"},
                 {1e7, "10000000"},
                 {12345678, "12345678"},
                 {123456789, "123456792"}, // the nearest single
                 {0.0001, "0.0001"},
                 {-0.00002, "-0.00002"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatSingle(c.in), c.out) << c.in;
}

TEST(NumberText, EverySingleReadsBackFromItsPlainText)
{
    const float singles[] = {std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::denorm_min(),
                             3e38f,
                             123456.79f,
                             0.1f,
                             -1e-7f};
    for (const float single : singles) {
        // Float max has 39 digits before the point, and denorm_min needs dozens of zeros after it.
        // Both must still be written without an exponent and parse back to the identical float.
        const std::string text = formatSingle(single);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(static_cast<float>(leadingNumber(text)), single) << text;
    }
}
