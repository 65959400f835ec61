#pragma once

#include "GlobalHotkey.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vernoa {

// Windows virtual-key codes and the X keysyms (also the xkbcommon keysyms of Wayland) of the
// same keys: the 60 named keys of the key-name table, the letters A–Z, the digits 0–9 and the
// punctuation keys (VK_OEM_*, with the meaning they have on a US keyboard).
//
// Some codes stand for several keysyms (Shift is Shift_L and Shift_R; Clear is also the middle
// key of the keypad without Num Lock); some keysyms lead back to one code only (the Print key
// is "Snapshot", 44, as Windows reports it, although "PrintScreen", 42, grabs it too).
struct KeysymEntry
{
    int virtualKey;
    std::uint32_t keysym;
    const char* name; // the xkbcommon name, without XKB_KEY_ ("F12", "KP_Enter", "a")
};

// The keysyms that make up virtualKey, the preferred one first. Empty when it has none.
std::vector<std::uint32_t> keysymsForVirtualKey(int virtualKey);

// The virtual-key code of a keysym found on a key. Letters count in either case; a few keysyms
// that only Japanese keyboards carry unshifted ("@", ":", "^", "¥") map to the code of the key
// they sit on there.
std::optional<int> virtualKeyForKeysym(std::uint32_t keysym);

// The xkbcommon name of the preferred keysym, empty when there is none.
QString keysymNameForVirtualKey(int virtualKey);

// The trigger text the desktop portal reads (freedesktop.org shortcuts format): modifiers CTRL,
// ALT, SHIFT, then the keysym name, joined by "+" ("CTRL+F12", "CTRL+ALT+a"). Empty when the
// key has no keysym.
QString shortcutTrigger(int virtualKey, HotkeyModifiers modifiers);

// The whole table, in lookup order.
const std::vector<KeysymEntry>& keysymTable();

} // namespace vernoa
