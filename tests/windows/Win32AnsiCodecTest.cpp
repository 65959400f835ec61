/*
 * Checks the codec that ansiCodePage returns under code page 932. Fixed pairs must convert exactly
 * both ways, text the code page cannot hold must be refused by fromUtf8 rather than replaced, and
 * bytes that are not Shift_JIS must be refused by toUtf8. SetUp stops each test unless the ANSI
 * code page is 932, because every expected byte string holds only for that code page.
 */
#include "platform/AnsiCodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// scripts/windows_tests.sh runs Wine under LC_ALL=ja_JP.UTF-8, which makes code page 932 the
// ANSI code page, as on Japanese Windows.
class Win32AnsiCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u) << "run under LC_ALL=ja_JP.UTF-8 so Wine uses code page 932";
    }
    // Bound once per fixture; every test converts through this same object.
    const vernoa::AnsiCodec& codec = vernoa::ansiCodePage();
};

struct Pair
{
    const char* what;
    std::string utf8;
    std::string shiftJis;
};

TEST_F(Win32AnsiCodec, ConvertsBothWaysExactly)
{
    // Each pair is checked in both directions, so a conversion that loses or changes anything in
    // either direction fails. The NUL pair uses ""s literals so both strings keep their length of
    // 3 instead of ending at the NUL.
    const std::vector<Pair> pairs = {
        {"empty", "", ""},
        {"ASCII with blanks and symbols", "C:\\Pictures [1]; a=b", "C:\\Pictures [1]; a=b"},
        {"the program's name", "ヴェルノア", "\x83\x94\x83\x46\x83\x8b\x83\x6d\x83\x41"},
        {"trail byte '\\' (0x5C) in 表 and ソ", "表ソ", "\x95\x5c\x83\x5c"},
        {"trail bytes ']' (0x5D) and '[' (0x5B) in ゾー", "ゾーン", "\x83\x5d\x81\x5b\x83\x93"},
        {"a path whose separators sit next to trail bytes", "C:\\画像\\表示\\",
         "C:\\\x89\xe6\x91\x9c\\\x95\x5c\x8e\xa6\\"},
        {"half-width katakana is one byte", "ｱｲｳ", "\xb1\xb2\xb3"},
        {"code page 932's own additions (NEC row 13)", "①", "\x87\x40"},
        {"fullwidth tilde, the tilde of code page 932", "～", "\x81\x60"},
        {"a NUL is carried, not an end", "a\0b"s, "a\0b"s},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(codec.fromUtf8(p.utf8), std::optional<std::string>(p.shiftJis));
        EXPECT_EQ(codec.toUtf8(p.shiftJis), std::optional<std::string>(p.utf8));
    }
}

TEST_F(Win32AnsiCodec, RefusesTextTheCodePageCannotHold)
{
    // Each text must give nullopt, not substituted bytes; the last one is not valid UTF-8, so it
    // is refused before any code page lookup.
    const std::vector<std::pair<const char*, std::string>> texts = {
        // Windows would write a best-fit "e": the text would change without a word.
        {"Latin letter with accent", "café"},
        {"emoji outside the BMP", "壁紙😀"},
        // Windows best-fits WAVE DASH to the fullwidth tilde 0x8160, which reads back as U+FF5E.
        {"wave dash", "10〜20"},
        {"Korean", "한국어"},
        {"not UTF-8 at all", "\xff\xfe"},
    };
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        EXPECT_EQ(codec.fromUtf8(text), std::nullopt);
    }
}

TEST_F(Win32AnsiCodec, RefusesBytesThatAreNotShiftJis)
{
    // Each entry must give nullopt. The last one ends on a lead byte, so its character is cut off.
    const std::vector<std::pair<const char*, std::string>> bytes = {
        {"unassigned double-byte code", "\x85\x40"},
        {"lead byte with a blank as trail byte", "\x81\x20"},
        {"lead byte at the end", "abc\x81"},
    };
    for (const auto& [what, b] : bytes) {
        SCOPED_TRACE(what);
        EXPECT_EQ(codec.toUtf8(b), std::nullopt);
    }
}

} // namespace
