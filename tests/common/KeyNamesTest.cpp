/*
 * Checks the two-way mapping between key codes and key names. Every entry of the fixed table must
 * round-trip in both directions. Any other text maps to the code of its first character, with
 * letter case kept. Codes above the ASCII range are turned into text and back through the ANSI
 * code page, where a double-byte character packs its two bytes into one signed 16-bit code.
 */
#include "common/KeyNames.h"
#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vernoa;

TEST(KeyNames, TableHasSixtyUniqueCodesAndNames)
{
    std::size_t count = 0;
    // keyNameTable reports its length through the out parameter. The assertion pins it at sixty,
    // so any entry added to or dropped from the table shows up here first.
    const KeyNameEntry* table = keyNameTable(count);
    ASSERT_EQ(count, 60u);
    std::set<int> codes;
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        codes.insert(table[i].code);
        names.insert(table[i].name);
        // Both directions through the table.
        EXPECT_EQ(convertKey(table[i].code), table[i].name);
        EXPECT_EQ(convertKey(std::string_view(table[i].name)), table[i].code) << table[i].name;
    }
    // Both set sizes equal to the count prove that no code and no name appears twice, which each
    // lookup direction needs in order to have a single answer.
    EXPECT_EQ(codes.size(), 60u);
    EXPECT_EQ(names.size(), 60u);
}

TEST(KeyNames, NamesAndCodes)
{
    const struct
    {
        const char* name;
        int code;
    } cases[] = {
        {"F12", 123},      {"F1", 112},        {"F16", 127},        {"テンキーEnter", 108},
        {"テンキー0", 96}, {"テンキー/", 111}, {"PrintScreen", 42}, {"Snapshot", 44},
        {"←", 37},         {"↓", 40},          {"NumLock", 144},    {"Esc", 27},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertKey(std::string_view(c.name)), c.code) << c.name;
        EXPECT_EQ(convertKey(static_cast<std::int16_t>(c.code)), c.name) << c.code;
    }
}

TEST(KeyNames, OtherTextsStandForTheirFirstCharacter)
{
    EXPECT_EQ(convertKey(std::string_view("f12")), 102); // letter case matters
    EXPECT_EQ(convertKey(std::string_view("A")), 65);
    EXPECT_EQ(convertKey(std::string_view("7")), 55);
    EXPECT_EQ(convertKey(std::string_view("Zebra")), 90);
    // Empty text has no first character, so it yields no code at all rather than zero.
    EXPECT_FALSE(convertKey(std::string_view("")).has_value());
}

TEST(KeyNames, LetterAndDigitKeysRoundTrip)
{
    // Digit codes 48 to 57 name themselves as a one-character string. Letters 65 to 90 are checked
    // only for the round trip, not for the exact text.
    for (int code = 48; code <= 57; ++code) {
        const std::string name = convertKey(static_cast<std::int16_t>(code));
        EXPECT_EQ(name, std::string(1, static_cast<char>(code)));
        EXPECT_EQ(convertKey(std::string_view(name)), code);
    }
    for (int code = 65; code <= 90; ++code)
        EXPECT_EQ(convertKey(std::string_view(convertKey(static_cast<std::int16_t>(code)))), code);
}

TEST(KeyNames, CodesBeyondAsciiGoThroughTheCodePage)
{
    const AnsiCodec& cp932 = ansiCodePage();
    // Single bytes 0xA1..0xDF are half-width katakana in code page 932 (VK_OEM_1 is 0xBA).
    EXPECT_EQ(convertKey(std::int16_t{0xBA}, &cp932), "ｺ");
    EXPECT_EQ(convertKey(std::string_view("ｺ"), &cp932), 0xBA);
    // A double-byte character's code is its two bytes as a signed 16-bit value.
    const auto a = convertKey(std::string_view("あ"), &cp932);
    ASSERT_TRUE(a.has_value());
    // Read as unsigned, the lead byte sits in the high half (0x82, then 0xA0). Held as a signed
    // int16, the same code is negative.
    EXPECT_EQ(static_cast<std::uint16_t>(*a), 0x82A0);
    EXPECT_EQ(convertKey(*a, &cp932), "あ");
    // A character the code page lacks reads as '?', as Windows makes of it.
    EXPECT_EQ(convertKey(std::string_view("😀"), &cp932), '?');
}
