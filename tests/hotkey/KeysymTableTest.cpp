// Virtual-key codes and X keysyms, both ways, and the portal's trigger text.
#include "platform/hotkey/KeysymTable.h"
#include "hotkey/HotkeyPrinters.h"

#include "common/KeyNames.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace vernoa;

namespace {

// One row of the forward table: a virtual-key code and the exact keysym list expected for it, in
// order, because the first entry is the preferred one used by the round-trip test below; an empty
// list means the code has no key.
struct KeysymRow
{
    int vk;
    std::vector<std::uint32_t> keysyms;
};

class VirtualKeyToKeysym : public ::testing::TestWithParam<KeysymRow>
{
};

TEST_P(VirtualKeyToKeysym, GivesTheKeysOfTheCode)
{
    // The code is streamed on failure so the failing row can be identified, since parameterized
    // test names only carry an index.
    EXPECT_EQ(keysymsForVirtualKey(GetParam().vk), GetParam().keysyms) << GetParam().vk;
}

// Keypad and main-row digits stay apart (XK_KP_0 at 96, XK_0 at 48), letters list the lower case
// first, and some codes such as 12 map to two distinct keysyms.
INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyToKeysym,
    ::testing::Values(KeysymRow{123, {XK_F12}}, KeysymRow{112, {XK_F1}}, KeysymRow{127, {XK_F16}},
                      KeysymRow{13, {XK_Return}}, KeysymRow{108, {XK_KP_Enter}},
                      KeysymRow{96, {XK_KP_0}}, KeysymRow{105, {XK_KP_9}},
                      KeysymRow{107, {XK_KP_Add}}, KeysymRow{48, {XK_0}},
                      KeysymRow{65, {XK_a, XK_A}}, KeysymRow{90, {XK_z, XK_Z}},
                      KeysymRow{37, {XK_Left}}, KeysymRow{16, {XK_Shift_L, XK_Shift_R}},
                      KeysymRow{12, {XK_Clear, XK_KP_Begin}}, KeysymRow{44, {XK_Print}},
                      KeysymRow{42, {XK_Print}}, KeysymRow{186, {XK_semicolon, XK_colon}},
                      KeysymRow{222, {XK_apostrophe, XK_asciicircum}},
                      // No key: VK_LWIN, an unused code, a negative (double-byte) code.
                      KeysymRow{91, {}}, KeysymRow{7, {}}, KeysymRow{-32000, {}}));

TEST(VirtualKeyToKeysym, EveryNamedKeyHasAKey)
{
    std::size_t count = 0;
    const KeyNameEntry* table = keyNameTable(count);
    // Pins the named table at exactly 60 entries, so adding or removing a named key forces this
    // test to be revisited.
    ASSERT_EQ(count, 60u);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_FALSE(keysymsForVirtualKey(table[i].code).empty()) << table[i].name;
    // Letters and digits are checked apart from the named table, by their ASCII codes, e.g. 'A' is
    // code 65.
    for (int vk = 'A'; vk <= 'Z'; ++vk)
        EXPECT_FALSE(keysymsForVirtualKey(vk).empty()) << char(vk);
    for (int vk = '0'; vk <= '9'; ++vk)
        EXPECT_FALSE(keysymsForVirtualKey(vk).empty()) << char(vk);
}

TEST(VirtualKeyToKeysym, ThePreferredKeysymLeadsBackToItsCode)
{
    // Capture (keysym -> code) and grab (code -> keysym) agree for every code but
    // "PrintScreen", whose key is "Snapshot" as on Windows.
    for (const KeysymEntry& e : keysymTable()) {
        // front() relies on no named code mapping to an empty list, which the previous test
        // checks.
        const std::uint32_t preferred = keysymsForVirtualKey(e.virtualKey).front();
        const auto back = virtualKeyForKeysym(preferred);
        ASSERT_TRUE(back.has_value()) << e.name;
        // Code 42 is expected to come back as 44: both map to XK_Print, and the inverse lookup
        // gives 44 for it.
        EXPECT_EQ(*back, e.virtualKey == 42 ? 44 : e.virtualKey) << e.name;
    }
}

// One row of the inverse table; an empty vk means the keysym must map to no code.
struct InverseRow
{
    std::uint32_t keysym;
    std::optional<int> vk;
};

class KeysymToVirtualKey : public ::testing::TestWithParam<InverseRow>
{
};

TEST_P(KeysymToVirtualKey, GivesTheCode)
{
    EXPECT_EQ(virtualKeyForKeysym(GetParam().keysym), GetParam().vk);
}

// Both cases of a letter and both Shift keysyms reach one code, keypad and main-row keysyms stay
// distinct, and keysym 0 maps to nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeysymToVirtualKey,
    ::testing::Values(InverseRow{XK_Print, 44}, InverseRow{XK_a, 65}, InverseRow{XK_A, 65},
                      InverseRow{XK_1, 49}, InverseRow{XK_KP_1, 97}, InverseRow{XK_KP_Enter, 108},
                      InverseRow{XK_Return, 13}, InverseRow{XK_ISO_Left_Tab, 9},
                      InverseRow{XK_Shift_R, 16},
                      // A Japanese keyboard's own unshifted symbols.
                      InverseRow{XK_at, 192}, InverseRow{XK_colon, 186}, InverseRow{XK_yen, 220},
                      // Symbols on the shift level of a key, and keys Vernoa cannot name.
                      InverseRow{XK_exclam, std::nullopt}, InverseRow{XK_Super_L, std::nullopt},
                      InverseRow{0, std::nullopt}));

struct TriggerRow
{
    int vk;
    HotkeyModifiers modifiers;
    const char* trigger;
};

class Trigger : public ::testing::TestWithParam<TriggerRow>
{
};

TEST_P(Trigger, IsWrittenTheWayThePortalReadsIt)
{
    EXPECT_EQ(shortcutTrigger(GetParam().vk, GetParam().modifiers),
              QString::fromLatin1(GetParam().trigger));
}

using M = HotkeyModifier;

// Modifiers always come out in CTRL, ALT, SHIFT order whatever flags are set, letters in lower
// case, other keys by keysym name; code 91, which has no keysym, gives an empty trigger.
INSTANTIATE_TEST_SUITE_P(
    Keys, Trigger,
    ::testing::Values(TriggerRow{123, M::Control, "CTRL+F12"},
                      TriggerRow{65, M::Control | M::Alt, "CTRL+ALT+a"},
                      TriggerRow{108, M::Shift, "SHIFT+KP_Enter"},
                      TriggerRow{116, M::Shift | M::Control | M::Alt, "CTRL+ALT+SHIFT+F5"},
                      TriggerRow{33, M::None, "Page_Up"}, TriggerRow{55, M::Alt, "ALT+7"},
                      TriggerRow{91, M::Control, ""}));

} // namespace
