// Qt key codes to Windows virtual-key codes.
#include "platform/hotkey/QtKeyTranslation.h"

#include "common/KeyNames.h"

#include <gtest/gtest.h>

using namespace vernoa;

namespace {

struct KeyRow
{
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    std::optional<int> vk;
};

class QtKeyToVirtualKey : public ::testing::TestWithParam<KeyRow>
{
};

// Compares the std::optional results directly, so a key that must give nothing fails if the
// translation returns any code, and a key that needs a code fails on nullopt.
TEST_P(QtKeyToVirtualKey, GivesTheWindowsCode)
{
    const KeyRow& row = GetParam();
    EXPECT_EQ(virtualKeyFromQtKey(row.qtKey, row.modifiers), row.vk)
        << "Qt key 0x" << std::hex << row.qtKey;
}

// Short names keep the table readable; the keypad flag alone separates the digit row (48 to 57)
// from the keypad digits (96 to 105), and keypad Enter (108) from Return (13).
const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, QtKeyToVirtualKey,
    ::testing::Values(
        // Return and the keypad's Enter are two keys.
        KeyRow{Qt::Key_Return, kNone, 13}, KeyRow{Qt::Key_Enter, kKeypad, 108},
        // The digit row and the keypad digits.
        KeyRow{Qt::Key_0, kNone, 48}, KeyRow{Qt::Key_9, kNone, 57}, KeyRow{Qt::Key_0, kKeypad, 96},
        KeyRow{Qt::Key_9, kKeypad, 105},
        // The keypad's operators; the same symbols elsewhere are not keypad keys.
        KeyRow{Qt::Key_Asterisk, kKeypad, 106}, KeyRow{Qt::Key_Plus, kKeypad, 107},
        KeyRow{Qt::Key_Minus, kKeypad, 109}, KeyRow{Qt::Key_Period, kKeypad, 110},
        KeyRow{Qt::Key_Slash, kKeypad, 111}, KeyRow{Qt::Key_Minus, kNone, std::nullopt},
        // Without Num Lock the keypad sends navigation keys, which keep their own codes.
        KeyRow{Qt::Key_Home, kKeypad, 36}, KeyRow{Qt::Key_Clear, kKeypad, 12},
        // Arrows and the editing block.
        KeyRow{Qt::Key_Left, kNone, 37}, KeyRow{Qt::Key_Up, kNone, 38},
        KeyRow{Qt::Key_Right, kNone, 39}, KeyRow{Qt::Key_Down, kNone, 40},
        KeyRow{Qt::Key_PageUp, kNone, 33}, KeyRow{Qt::Key_PageDown, kNone, 34},
        KeyRow{Qt::Key_Insert, kNone, 45}, KeyRow{Qt::Key_Delete, kNone, 46},
        // Letters, whatever the shift state.
        KeyRow{Qt::Key_A, kNone, 65}, KeyRow{Qt::Key_Z, Qt::ShiftModifier, 90},
        // Modifier keys themselves, lock keys and the rest of the named keys.
        KeyRow{Qt::Key_Shift, Qt::ShiftModifier, 16}, KeyRow{Qt::Key_Control, kNone, 17},
        KeyRow{Qt::Key_Alt, kNone, 18}, KeyRow{Qt::Key_CapsLock, kNone, 20},
        KeyRow{Qt::Key_NumLock, kNone, 144}, KeyRow{Qt::Key_Escape, kNone, 27},
        KeyRow{Qt::Key_Space, kNone, 32}, KeyRow{Qt::Key_Backtab, Qt::ShiftModifier, 9},
        KeyRow{Qt::Key_Print, kNone, 44}, KeyRow{Qt::Key_Printer, kNone, 42},
        KeyRow{Qt::Key_Pause, kNone, 19},
        // Keys without a name in the table.
        KeyRow{Qt::Key_Meta, kNone, std::nullopt}, KeyRow{Qt::Key_F17, kNone, std::nullopt},
        KeyRow{Qt::Key_VolumeDown, kNone, std::nullopt}));

// Relies on Qt::Key_F1 to Qt::Key_F16 being consecutive: F1 gives 112 and F16 gives 111 + 16 =
// 127. Each code must also come back from convertKey as the name "F" plus the number, which ties
// this translation to the key-name table.
TEST(QtKeyToVirtualKey, FunctionKeysF1ToF16)
{
    for (int n = 1; n <= 16; ++n) {
        const auto vk = virtualKeyFromQtKey(Qt::Key_F1 + n - 1, Qt::NoModifier);
        ASSERT_TRUE(vk.has_value()) << "F" << n;
        EXPECT_EQ(*vk, 111 + n);
        EXPECT_EQ(convertKey(static_cast<std::int16_t>(*vk)), "F" + std::to_string(n));
    }
}

TEST(QtKeyToVirtualKey, EveryNamedKeyOfTheTableCanBeCaptured)
{
    // Each of the 60 names is reachable by some Qt key, so every stored name can be typed again.
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> keys = [] {
        std::vector<std::pair<int, Qt::KeyboardModifiers>> all;
        for (int k : {Qt::Key_Cancel, Qt::Key_Backspace, Qt::Key_Tab,     Qt::Key_Clear,
                      Qt::Key_Return, Qt::Key_Shift,     Qt::Key_Control, Qt::Key_Alt,
                      Qt::Key_Pause,  Qt::Key_CapsLock,  Qt::Key_Escape,  Qt::Key_Space,
                      Qt::Key_PageUp, Qt::Key_PageDown,  Qt::Key_End,     Qt::Key_Home,
                      Qt::Key_Left,   Qt::Key_Up,        Qt::Key_Right,   Qt::Key_Down,
                      Qt::Key_Select, Qt::Key_Printer,   Qt::Key_Execute, Qt::Key_Print,
                      Qt::Key_Insert, Qt::Key_Delete,    Qt::Key_Help,    Qt::Key_NumLock})
            all.emplace_back(k, Qt::NoModifier);
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            all.emplace_back(k, Qt::KeypadModifier);
        for (int k : {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_Enter, Qt::Key_Minus, Qt::Key_Period,
                      Qt::Key_Slash})
            all.emplace_back(k, Qt::KeypadModifier);
        for (int k = Qt::Key_F1; k <= Qt::Key_F16; ++k)
            all.emplace_back(k, Qt::NoModifier);
        return all;
    }();
    // A set, because several Qt keys may give the same code; only whether a code was reached
    // matters.
    std::set<int> reached;
    for (const auto& [key, mods] : keys) {
        const auto vk = virtualKeyFromQtKey(key, mods);
        // Stops at the first listed key that translates to nothing, printing its Qt code in hex.
        ASSERT_TRUE(vk.has_value()) << std::hex << key;
        reached.insert(*vk);
    }
    std::size_t count = 0;
    // keyNameTable hands back the table and writes its length into count; every entry's code must
    // be among the reached codes, or the entry's name is reported.
    const KeyNameEntry* table = keyNameTable(count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_TRUE(reached.count(table[i].code)) << table[i].name;
}

// UsRow has no modifiers because the US-layout lookup takes only the key code. A shifted symbol
// maps to the key that carries it: Colon and Semicolon both give 186, Exclam gives 49 and
// ParenRight gives 48.
struct UsRow
{
    int qtKey;
    std::optional<int> vk;
};

class UsLayout : public ::testing::TestWithParam<UsRow>
{
};

TEST_P(UsLayout, PunctuationAndTheShiftedDigitRow)
{
    EXPECT_EQ(usLayoutVirtualKeyFromQtKey(GetParam().qtKey), GetParam().vk);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UsLayout,
    ::testing::Values(UsRow{Qt::Key_Semicolon, 186}, UsRow{Qt::Key_Colon, 186},
                      UsRow{Qt::Key_Equal, 187}, UsRow{Qt::Key_Comma, 188},
                      UsRow{Qt::Key_Minus, 189}, UsRow{Qt::Key_Period, 190},
                      UsRow{Qt::Key_Question, 191}, UsRow{Qt::Key_QuoteLeft, 192},
                      UsRow{Qt::Key_BracketLeft, 219}, UsRow{Qt::Key_Bar, 220},
                      UsRow{Qt::Key_BraceRight, 221}, UsRow{Qt::Key_Apostrophe, 222},
                      UsRow{Qt::Key_Exclam, 49}, UsRow{Qt::Key_ParenRight, 48},
                      UsRow{Qt::Key_A, std::nullopt}, UsRow{Qt::Key_F1, std::nullopt}));

// The way back, for desktops that take the hotkey as Qt key codes.
struct BackRow
{
    // BackRow's expected Qt key may carry the keypad flag ORed into the key value.
    int vk;
    std::optional<int> qtKey;
};

class VirtualKeyToQtKey : public ::testing::TestWithParam<BackRow>
{
};

TEST_P(VirtualKeyToQtKey, GivesTheQtKey)
{
    EXPECT_EQ(qtKeyFromVirtualKey(GetParam().vk), GetParam().qtKey) << "code " << GetParam().vk;
}

// An int rather than QFlags, so it can be ORed with a Qt::Key into the single int that
// qtKeyFromVirtualKey returns for keypad keys.
constexpr int kKeypadFlag = Qt::KeypadModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyToQtKey,
    ::testing::Values(
        BackRow{'W', Qt::Key_W}, BackRow{'0', Qt::Key_0}, BackRow{'9', Qt::Key_9},
        // The keypad's keys carry the keypad flag, as Qt reports their presses.
        BackRow{96, kKeypadFlag | Qt::Key_0}, BackRow{105, kKeypadFlag | Qt::Key_9},
        BackRow{107, kKeypadFlag | Qt::Key_Plus}, BackRow{110, kKeypadFlag | Qt::Key_Period},
        BackRow{108, kKeypadFlag | Qt::Key_Enter}, BackRow{13, Qt::Key_Return},
        BackRow{112, Qt::Key_F1}, BackRow{123, Qt::Key_F12}, BackRow{127, Qt::Key_F16},
        // Tab, not Backtab; the Print Screen key, not the printer key.
        BackRow{9, Qt::Key_Tab}, BackRow{44, Qt::Key_Print}, BackRow{42, Qt::Key_Printer},
        BackRow{12, Qt::Key_Clear}, BackRow{144, Qt::Key_NumLock}, BackRow{16, Qt::Key_Shift},
        // No key of their own: nothing, not some other key.
        BackRow{0, std::nullopt}, BackRow{91, std::nullopt}, BackRow{93, std::nullopt},
        BackRow{186, std::nullopt}, BackRow{255, std::nullopt}));

// Tries every code from 0 to 255; codes with no Qt key are skipped, and each other code must
// translate back to itself.
TEST(VirtualKeyToQtKey, EveryCodeLeadsBackToItself)
{
    int reached = 0;
    for (int vk = 0; vk <= 255; ++vk) {
        const auto qtKey = qtKeyFromVirtualKey(vk);
        if (!qtKey)
            continue;
        ++reached;
        // Masking keeps only the keypad bit, which becomes the modifiers argument; the next line
        // clears that bit so the plain key is passed. For example, 96 gives the keypad flag |
        // Key_0, which goes back as Key_0 with KeypadModifier.
        const Qt::KeyboardModifiers keypad(*qtKey & Qt::KeypadModifier);
        EXPECT_EQ(virtualKeyFromQtKey(*qtKey & ~int(Qt::KeypadModifier), keypad), vk)
            << "code " << vk;
    }
    // The letters, both digit rows, F1–F16 and the named keys.
    EXPECT_GE(reached, 26 + 20 + 16 + 30);
}

// The reverse direction: any code virtualKeyFromQtKey produces must map to some Qt key, not
// necessarily the one it came from. The Latin-1 range from Key_Space to Key_ydiaeresis is tried
// with and without the keypad flag.
TEST(VirtualKeyToQtKey, EveryCodeAQtKeyGivesHasAWayBack)
{
    for (int key = Qt::Key_Space; key <= Qt::Key_ydiaeresis; ++key) {
        for (Qt::KeyboardModifiers mods : {kNone, kKeypad}) {
            if (const auto vk = virtualKeyFromQtKey(key, mods)) {
                EXPECT_TRUE(qtKeyFromVirtualKey(*vk).has_value()) << "code " << *vk;
            }
        }
    }
    // The named-key range is tried only without modifiers.
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key) {
        if (const auto vk = virtualKeyFromQtKey(key, Qt::NoModifier)) {
            EXPECT_TRUE(qtKeyFromVirtualKey(*vk).has_value()) << "code " << *vk;
        }
    }
}

// 220 goes back to Backslash rather than Bar, the unshifted symbol, and that symbol must lead back
// to the same code. '1', 'A', 193 and F12 (123) give nothing, because the lookup covers only the
// punctuation keys.
TEST(VirtualKeyToQtKey, PunctuationAsTheUnshiftedSymbolOfAUsKeyboard)
{
    const std::pair<int, std::optional<int>> kRows[] = {
        {186, Qt::Key_Semicolon},    {187, Qt::Key_Equal},       {188, Qt::Key_Comma},
        {189, Qt::Key_Minus},        {190, Qt::Key_Period},      {191, Qt::Key_Slash},
        {192, Qt::Key_QuoteLeft},    {219, Qt::Key_BracketLeft}, {220, Qt::Key_Backslash},
        {221, Qt::Key_BracketRight}, {222, Qt::Key_Apostrophe},  {'1', std::nullopt},
        {'A', std::nullopt},         {193, std::nullopt},        {123, std::nullopt},
    };
    for (const auto& [vk, qtKey] : kRows) {
        EXPECT_EQ(usLayoutQtKeyFromVirtualKey(vk), qtKey) << "code " << vk;
        // The round trip is checked only for rows that have a Qt key.
        if (qtKey) {
            EXPECT_EQ(usLayoutVirtualKeyFromQtKey(*qtKey), vk);
        }
    }
}

} // namespace

// Only Tab or Backtab count. Shift or the keypad flag leave them moving focus, while Ctrl or Alt,
// even together with Shift, stop them; every other key never moves focus.
TEST(MovesFocus, TabAndShiftTabWithoutCtrlOrAltMoveOnThroughTheWindow)
{
    const struct
    {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        bool moves;
    } kCases[] = {
        {Qt::Key_Tab, Qt::NoModifier, true},
        {Qt::Key_Backtab, Qt::ShiftModifier, true},
        {Qt::Key_Tab, Qt::ShiftModifier, true},
        {Qt::Key_Tab, Qt::KeypadModifier, true},
        {Qt::Key_Tab, Qt::ControlModifier, false},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_Tab, Qt::AltModifier, false},
        {Qt::Key_F12, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_Menu, Qt::NoModifier, false},
    };
    // On failure, prints both the key and the modifiers in hex.
    for (const auto& c : kCases)
        EXPECT_EQ(movesFocus(c.qtKey, c.modifiers), c.moves)
            << "Qt key 0x" << std::hex << c.qtKey << " modifiers 0x" << c.modifiers.toInt();
}
