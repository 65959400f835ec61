#pragma once

#include <Qt>

#include <optional>

namespace vernoa {

// Qt key codes turned into the Windows virtual-key codes Vernoa names and stores its hotkey
// by, and back for desktops that take a hotkey as Qt key codes (KDE's global shortcuts).

// The keys whose code does not depend on the keyboard layout: the 60 named keys of the
// key-name table (function keys F1–F16, arrows, editing and lock keys, the keypad), the
// letters A–Z and the digits 0–9. Keypad keys are told apart by Qt::KeypadModifier: Return is
// 13 ("Enter") and the keypad's Enter 108 ("テンキーEnter"); the keypad's digits are 96–105,
// the row above the letters 48–57. Modifier keys give their own code (Shift 16, Ctrl 17, Alt
// 18). nullopt for any other key.
std::optional<int> virtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Tab and Shift+Tab (Backtab) without Ctrl or Alt: the keys that move the focus from one control
// of a window to the next. As on Windows, they never reach a field's own key handling, so the
// hotkey field cannot take them; with Ctrl or Alt they are keys like any other.
bool movesFocus(int qtKey, Qt::KeyboardModifiers modifiers);

// Shift, Ctrl and Alt themselves.
bool isModifierKey(int qtKey);

// Punctuation keys as a US keyboard places them: the OEM codes 186–192 and 219–222, and the
// shifted digit row ("!" is 1, "(" is 9). Only a fallback where the keyboard layout cannot be
// asked which key was pressed.
std::optional<int> usLayoutVirtualKeyFromQtKey(int qtKey);

// The other way: the Qt key code of a virtual-key code that virtualKeyFromQtKey() gives, keypad
// keys with Qt::KeypadModifier added to the code (the keypad's 1 is KeypadModifier | Key_1),
// Tab as Key_Tab. nullopt for codes with no layout-independent key.
std::optional<int> qtKeyFromVirtualKey(int virtualKey);

// The punctuation keys (OEM codes 186–192, 219–222) as the unshifted symbol a US keyboard
// prints on them: 186 is Key_Semicolon. nullopt for any other code.
std::optional<int> usLayoutQtKeyFromVirtualKey(int virtualKey);

} // namespace vernoa
