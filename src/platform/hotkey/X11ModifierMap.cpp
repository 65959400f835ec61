/*
 * Turns the server's modifier map into the bit masks the X11 hotkey grabs with: which Mod bit
 * carries Alt, Num Lock and Scroll Lock, every lock combination a grab must cover, and the X bits
 * of a combination. It also flags keysyms the server acts on itself under Ctrl+Alt.
 */
#include "X11ModifierMap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>

namespace vernoa {

namespace {
constexpr std::uint16_t kShiftMask = 0x01;
constexpr std::uint16_t kLockMask = 0x02;
constexpr std::uint16_t kControlMask = 0x04;
constexpr int kFirstModN = 3; // Mod1 is the fourth modifier

// True as soon as any keysym on a modifier's keys is in the list; an empty modifier never matches.
bool holds(const std::vector<std::uint32_t>& keysyms, std::initializer_list<std::uint32_t> any)
{
    for (std::uint32_t k : keysyms) {
        if (std::find(any.begin(), any.end(), k) != any.end())
            return true;
    }
    return false;
}
} // namespace

X11ModifierMasks modifierMasksFrom(const std::array<std::vector<std::uint32_t>, 8>& keysyms)
{
    X11ModifierMasks m;
    bool altFound = false;
    // Only Mod1…Mod5 are searched, and the lowest match wins for each mask; if no key carries Alt
    // or Meta, alt keeps its Mod1 default.
    for (int i = kFirstModN; i < 8; ++i) {
        const auto bit = static_cast<std::uint16_t>(1u << i);
        if (!altFound && holds(keysyms[i], {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R})) {
            m.alt = bit;
            altFound = true;
        }
        if (!m.numLock && holds(keysyms[i], {XK_Num_Lock}))
            m.numLock = bit;
        if (!m.scrollLock && holds(keysyms[i], {XK_Scroll_Lock}))
            m.scrollLock = bit;
    }
    return m;
}

std::vector<std::uint16_t> lockVariants(const X11ModifierMasks& masks)
{
    // Caps Lock is always covered; Num Lock and Scroll Lock are added only when the map gives them
    // a bit, and a repeated bit is skipped.
    std::vector<std::uint16_t> locks{kLockMask};
    for (std::uint16_t extra : {masks.numLock, masks.scrollLock}) {
        if (extra && std::find(locks.begin(), locks.end(), extra) == locks.end())
            locks.push_back(extra);
    }
    std::vector<std::uint16_t> out;
    // Each subset of the lock bits becomes one mask. With Num Lock on Mod2 and no Scroll Lock,
    // locks is {0x02, 0x10}, giving 0, 0x02, 0x10 and 0x12.
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        std::uint16_t mask = 0;
        for (std::size_t k = 0; k < locks.size(); ++k) {
            if (subset & (1u << k))
                mask |= locks[k];
        }
        if (std::find(out.begin(), out.end(), mask) == out.end())
            out.push_back(mask);
    }
    return out;
}

std::uint16_t lockBits(const X11ModifierMasks& masks)
{
    return kLockMask | masks.numLock | masks.scrollLock;
}

std::uint16_t xModifiers(HotkeyModifiers modifiers, const X11ModifierMasks& masks)
{
    std::uint16_t x = 0;
    if (modifiers.testFlag(HotkeyModifier::Shift))
        x |= kShiftMask;
    if (modifiers.testFlag(HotkeyModifier::Control))
        x |= kControlMask;
    // Alt takes whichever Mod bit the map gave it, not a fixed bit.
    if (modifiers.testFlag(HotkeyModifier::Alt))
        x |= masks.alt;
    return x;
}

bool isServerActionKeysym(std::uint32_t keysym)
{
    if (keysym >= XF86XK_Switch_VT_1 && keysym <= XF86XK_Switch_VT_12)
        return true;
    switch (keysym) {
    case XF86XK_Ungrab:
    case XF86XK_ClearGrab:
    case XF86XK_Next_VMode:
    case XF86XK_Prev_VMode:
    case XF86XK_LogWindowTree:
    case XF86XK_LogGrabInfo:
    case XK_Terminate_Server:
        return true;
    default:
        return false;
    }
}

} // namespace vernoa
