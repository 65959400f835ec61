#pragma once

#include "GlobalHotkey.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vernoa {

// Which X modifier bits the keyboard map gives Alt, Num Lock and Scroll Lock. Shift, Lock (Caps
// Lock) and Control have fixed bits; the others sit on whichever of Mod1…Mod5 the map puts
// their keys on (Num Lock is usually Mod2 but not always; Scroll Lock often has none).
struct X11ModifierMasks
{
    std::uint16_t alt = 0x08; // Mod1
    std::uint16_t numLock = 0;
    std::uint16_t scrollLock = 0;

    bool operator==(const X11ModifierMasks&) const = default;
};

// The masks from the keysyms on the keys of each modifier, in the X order Shift, Lock, Control,
// Mod1 … Mod5 (as xcb_get_modifier_mapping lists their keys).
X11ModifierMasks modifierMasksFrom(const std::array<std::vector<std::uint32_t>, 8>& keysyms);

// The lock states a grab has to cover so the combination works whatever locks are on: every
// subset of Caps Lock, Num Lock and Scroll Lock (up to 8 masks; 0 comes first).
std::vector<std::uint16_t> lockVariants(const X11ModifierMasks& masks);

// All lock bits together, to be ignored when a press is compared with the combination.
std::uint16_t lockBits(const X11ModifierMasks& masks);

// The X modifier bits of a combination.
std::uint16_t xModifiers(HotkeyModifiers modifiers, const X11ModifierMasks& masks);

// Keysyms that make the X server act by itself when pressed with Ctrl+Alt (switching virtual
// terminals, killing the client with a grab, changing the video mode, ending the server). A key
// that carries one of them cannot be a Ctrl+Alt hotkey.
bool isServerActionKeysym(std::uint32_t keysym);

} // namespace vernoa
