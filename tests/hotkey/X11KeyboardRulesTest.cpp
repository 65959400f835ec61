// The X11 hotkey's pure rules: auto-repeat, modifier masks, lock variants, reserved keys.
#include "platform/hotkey/KeyRepeatFilter.h"
#include "platform/hotkey/X11ModifierMap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace vernoa;

namespace {

// ---------------------------------------------------------------------------------------------
// Auto-repeat

struct KeyEvent
{
    char kind; // 'P' press, 'R' release
    std::uint32_t key;
    // X server timestamp in milliseconds. A release and a press of the same key carrying equal
    // times are the classic auto-repeat pair; the cases below rely on that.
    std::uint32_t time;
    bool expected; // press: a new press; release: the key was down
};

// One named event sequence, fed to a fresh filter, together with how many of its presses the
// filter must accept as new.
struct RepeatCase
{
    const char* what;
    std::vector<KeyEvent> events;
    int newPresses;
};

class Repeat : public ::testing::TestWithParam<RepeatCase>
{
};

TEST_P(Repeat, OnlyRealPressesCount)
{
    // A new filter for each case, so no key held in one sequence can leak into the next.
    KeyRepeatFilter filter;
    int presses = 0;
    for (std::size_t i = 0; i < GetParam().events.size(); ++i) {
        const KeyEvent& e = GetParam().events[i];
        // Presses and releases go to their own methods. Each answer is checked against the event's
        // expectation, and the event's index is reported on mismatch.
        const bool answer =
            e.kind == 'P' ? filter.press(e.key, e.time) : filter.release(e.key, e.time);
        EXPECT_EQ(answer, e.expected) << GetParam().what << ", event " << i;
        // Releases never add to the count, even when they answer true; only accepted presses do.
        presses += e.kind == 'P' && answer ? 1 : 0;
    }
    EXPECT_EQ(presses, GetParam().newPresses) << GetParam().what;
}

// Traced: in "detectable auto-repeat", 96 stays down from 100, so the presses at 760–840 answer
// false. The release at 870 answers true, and the press at 2000 is new again, giving 2. In the
// classic case, each release at time t answers true (the key was down), while the press at the
// same t answers false.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Repeat,
    ::testing::Values(RepeatCase{"two separate presses",
                                 {{'P', 96, 100, true},
                                  {'R', 96, 180, true},
                                  {'P', 96, 900, true},
                                  {'R', 96, 950, true}},
                                 2},
                      // XKB detectable auto-repeat: presses without releases while held.
                      RepeatCase{"detectable auto-repeat",
                                 {{'P', 96, 100, true},
                                  {'P', 96, 760, false},
                                  {'P', 96, 800, false},
                                  {'P', 96, 840, false},
                                  {'R', 96, 870, true},
                                  {'P', 96, 2000, true}},
                                 2},
                      // Classic auto-repeat: release and press of the same moment.
                      RepeatCase{"release/press pairs of one moment",
                                 {{'P', 96, 100, true},
                                  {'R', 96, 760, true},
                                  {'P', 96, 760, false},
                                  {'R', 96, 800, true},
                                  {'P', 96, 800, false},
                                  {'R', 96, 830, true},
                                  {'P', 96, 1500, true}},
                                 2},
                      RepeatCase{"a release of a key never pressed is not ours",
                                 {{'R', 37, 50, false}, {'P', 96, 50, true}},
                                 1},
                      RepeatCase{"the same moment on another key is a real press",
                                 {{'P', 62, 100, true}, {'R', 62, 300, true}, {'P', 50, 300, true}},
                                 2}));

// After reset the filter no longer treats 96 as down. Without it, the second press would be
// rejected like a held key's repeat in the detectable auto-repeat case.
TEST(Repeat, ResetForgetsAHeldKey)
{
    KeyRepeatFilter filter;
    EXPECT_TRUE(filter.press(96, 10));
    filter.reset(); // e.g. the key was grabbed again after a keyboard change
    EXPECT_TRUE(filter.press(96, 20));
}

// ---------------------------------------------------------------------------------------------
// Modifier masks from the keyboard map

struct MaskCase
{
    const char* what;
    std::array<std::vector<std::uint32_t>, 8> keysyms; // Shift, Lock, Control, Mod1 … Mod5
    // Expected masks in the order Alt, Num Lock, Scroll Lock. Modifier row i has bit 1<<i. In the
    // usual map, Alt on Mod1 (row 3) gives 0x08 and Num Lock on Mod2 (row 4) gives 0x10. Super on
    // Mod4 sets none of the three. With Alt_R on Mod3, the result is 0x20.
    X11ModifierMasks expected;
};

class Masks : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(Masks, AreReadFromTheModifierMap)
{
    EXPECT_EQ(modifierMasksFrom(GetParam().keysyms), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Masks,
    ::testing::Values(MaskCase{"the usual map",
                               {{{XK_Shift_L, XK_Shift_R},
                                 {XK_Caps_Lock},
                                 {XK_Control_L},
                                 {XK_Alt_L, XK_Meta_L},
                                 {XK_Num_Lock},
                                 {},
                                 {XK_Super_L},
                                 {XK_ISO_Level3_Shift}}},
                               {0x08, 0x10, 0}},
                      MaskCase{"Num Lock on Mod4, Scroll Lock on Mod5, Alt on Mod3",
                               {{{XK_Shift_L},
                                 {XK_Caps_Lock},
                                 {XK_Control_L},
                                 {XK_Super_L},
                                 {},
                                 {XK_Alt_R},
                                 {XK_Num_Lock},
                                 {XK_Scroll_Lock}}},
                               {0x20, 0x40, 0x80}},
                      MaskCase{"an empty map keeps Alt on Mod1", {}, {0x08, 0, 0}}));

// Num Lock and Scroll Lock masks, with every modifier state a grab must also cover. 0x02 is the
// Lock row (bit 1<<1), which is always included.
struct LockCase
{
    std::uint16_t numLock, scrollLock;
    std::vector<std::uint16_t> variants;
};

class Locks : public ::testing::TestWithParam<LockCase>
{
};

TEST_P(Locks, CoverEverySubsetOfTheLocks)
{
    X11ModifierMasks m;
    m.numLock = GetParam().numLock;
    m.scrollLock = GetParam().scrollLock;
    // Variants are every subset of {0x02, numLock, scrollLock}, in ascending order. A zero mask
    // adds nothing, and two equal masks yield each state only once.
    EXPECT_EQ(lockVariants(m), GetParam().variants);
    // The union of the lock bits: for 0x10 and 0x20 this is 0x02|0x10|0x20 = 0x32, while equal
    // masks 0x10 and 0x10 give 0x12.
    EXPECT_EQ(lockBits(m), 0x02 | GetParam().numLock | GetParam().scrollLock);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Locks,
    ::testing::Values(LockCase{0, 0, {0x00, 0x02}}, LockCase{0x10, 0, {0x00, 0x02, 0x10, 0x12}},
                      LockCase{0x10, 0x20, {0x00, 0x02, 0x10, 0x12, 0x20, 0x22, 0x30, 0x32}},
                      // Both on the same bit: no duplicate grabs.
                      LockCase{0x10, 0x10, {0x00, 0x02, 0x10, 0x12}}));

// Shift and Control map to the fixed rows 0 (0x01) and 2 (0x04), while Alt takes whatever bit the
// masks hold. Combined: 0x04|0x20|0x01 = 0x25.
TEST(Masks, CombinationBits)
{
    X11ModifierMasks m;
    m.alt = 0x20;
    using M = HotkeyModifier;
    EXPECT_EQ(xModifiers(M::None, m), 0x00);
    EXPECT_EQ(xModifiers(M::Control, m), 0x04);
    EXPECT_EQ(xModifiers(M::Shift, m), 0x01);
    EXPECT_EQ(xModifiers(M::Alt, m), 0x20);
    EXPECT_EQ(xModifiers(M::Control | M::Alt | M::Shift, m), 0x25);
}

// Keysyms such as VT switching, video mode changes, grab breaking and server termination count as
// server actions. Ordinary, keypad, editing and media keys, and keysym 0, do not.
TEST(ServerActions, AreTheKeysymsTheServerActsOn)
{
    for (std::uint32_t k : std::initializer_list<std::uint32_t>{
             XF86XK_Switch_VT_1, XF86XK_Switch_VT_12, XF86XK_Next_VMode, XF86XK_Prev_VMode,
             XF86XK_Ungrab, XF86XK_ClearGrab, XK_Terminate_Server})
        EXPECT_TRUE(isServerActionKeysym(k)) << std::hex << k;
    for (std::uint32_t k :
         std::initializer_list<std::uint32_t>{XK_F1, XK_KP_Add, XK_BackSpace, XF86XK_AudioPlay, 0u})
        EXPECT_FALSE(isServerActionKeysym(k)) << std::hex << k;
}

} // namespace
