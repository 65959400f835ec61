/*
 * Builds, on first use, the table that links Windows virtual-key codes to X keysyms and their
 * xkbcommon names, and answers lookups in both directions by linear search in table order. The
 * first entry for a code is its preferred keysym and name, and the first entry for a keysym
 * decides the code it maps back to, so the order of entries settles keys that could be read two
 * ways. shortcutTrigger builds on the name lookup to write the portal's trigger text.
 */
#include "KeysymTable.h"

#include <X11/keysym.h>

namespace vernoa {

namespace {

std::vector<KeysymEntry> buildTable()
{
    // Entry order matters here: for code 9, Tab comes before ISO_Left_Tab, so Tab is the preferred
    // keysym; for XK_Print, the entry with 44 comes before the one with 42, so the keysym maps
    // back to 44.
    std::vector<KeysymEntry> t = {
        {3, XK_Cancel, "Cancel"},
        {8, XK_BackSpace, "BackSpace"},
        {9, XK_Tab, "Tab"},
        {9, XK_ISO_Left_Tab, "ISO_Left_Tab"}, // Shift+Tab
        {12, XK_Clear, "Clear"},
        {12, XK_KP_Begin, "KP_Begin"}, // keypad 5 without Num Lock, as on Windows
        {13, XK_Return, "Return"},
        {16, XK_Shift_L, "Shift_L"},
        {16, XK_Shift_R, "Shift_R"},
        {17, XK_Control_L, "Control_L"},
        {17, XK_Control_R, "Control_R"},
        {18, XK_Alt_L, "Alt_L"},
        {18, XK_Alt_R, "Alt_R"},
        {19, XK_Pause, "Pause"},
        {20, XK_Caps_Lock, "Caps_Lock"},
        {27, XK_Escape, "Escape"},
        {32, XK_space, "space"},
        {33, XK_Prior, "Page_Up"},
        {34, XK_Next, "Page_Down"},
        {35, XK_End, "End"},
        {36, XK_Home, "Home"},
        {37, XK_Left, "Left"},
        {38, XK_Up, "Up"},
        {39, XK_Right, "Right"},
        {40, XK_Down, "Down"},
        {41, XK_Select, "Select"},
        // The Print key is VK_SNAPSHOT on Windows; listed first so the key leads back to it.
        {44, XK_Print, "Print"},
        {42, XK_Print, "Print"},
        {43, XK_Execute, "Execute"},
        {45, XK_Insert, "Insert"},
        {46, XK_Delete, "Delete"},
        {47, XK_Help, "Help"},
        {144, XK_Num_Lock, "Num_Lock"},
        {106, XK_KP_Multiply, "KP_Multiply"},
        {107, XK_KP_Add, "KP_Add"},
        // Code 108 is named "テンキーEnter" in the key-name table, so it is the keypad's Enter.
        {108, XK_KP_Enter, "KP_Enter"},
        {109, XK_KP_Subtract, "KP_Subtract"},
        {110, XK_KP_Decimal, "KP_Decimal"},
        {111, XK_KP_Divide, "KP_Divide"},
        // Punctuation, as a US keyboard places it (VK_OEM_1 … VK_OEM_7).
        {186, XK_semicolon, "semicolon"},
        {187, XK_equal, "equal"},
        {188, XK_comma, "comma"},
        {189, XK_minus, "minus"},
        {190, XK_period, "period"},
        {191, XK_slash, "slash"},
        {192, XK_grave, "grave"},
        {219, XK_bracketleft, "bracketleft"},
        {220, XK_backslash, "backslash"},
        {221, XK_bracketright, "bracketright"},
        {222, XK_apostrophe, "apostrophe"},
        // The keys of a Japanese keyboard whose unshifted symbol differs: the same codes as
        // Windows gives them there.
        {186, XK_colon, "colon"},
        {192, XK_at, "at"},
        {220, XK_yen, "yen"},
        {222, XK_asciicircum, "asciicircum"},
    };
    static const char* const kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const kKeypadNames[] = {"KP_0", "KP_1", "KP_2", "KP_3", "KP_4",
                                               "KP_5", "KP_6", "KP_7", "KP_8", "KP_9"};
    // Digits get codes 48–57 ('0' + d) and keypad digits 96–105; the keysyms XK_0…XK_9 and
    // XK_KP_0…XK_KP_9 are contiguous, so adding d reaches each one.
    for (int d = 0; d < 10; ++d) {
        t.push_back({'0' + d, static_cast<std::uint32_t>(XK_0 + d), kDigitNames[d]});
        t.push_back({96 + d, static_cast<std::uint32_t>(XK_KP_0 + d), kKeypadNames[d]});
    }
    static const char* const kFunctionNames[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",
                                                 "F7",  "F8",  "F9",  "F10", "F11", "F12",
                                                 "F13", "F14", "F15", "F16"};
    // F1–F16 get codes 112–127, e.g. F12 is 112 + 11 = 123, keysym XK_F1 + 11.
    for (int f = 0; f < 16; ++f)
        t.push_back({112 + f, static_cast<std::uint32_t>(XK_F1 + f), kFunctionNames[f]});
    static const char* const kLetterNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                               "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                               "s", "t", "u", "v", "w", "x", "y", "z"};
    for (int c = 0; c < 26; ++c) {
        // The key carries the lower-case symbol unshifted; either case leads back to it.
        t.push_back({'A' + c, static_cast<std::uint32_t>(XK_a + c), kLetterNames[c]});
        // The lower-case entry comes first, so code 87 has keysyms [XK_w, XK_W] and the name "w",
        // and both keysyms lead back to 87.
        t.push_back({'A' + c, static_cast<std::uint32_t>(XK_A + c), kLetterNames[c]});
    }
    return t;
}

} // namespace

const std::vector<KeysymEntry>& keysymTable()
{
    // A function-local static is initialised once, even when first calls happen concurrently, so
    // the table is built a single time.
    static const std::vector<KeysymEntry> table = buildTable();
    return table;
}

std::vector<std::uint32_t> keysymsForVirtualKey(int virtualKey)
{
    std::vector<std::uint32_t> out;
    for (const KeysymEntry& e : keysymTable()) {
        if (e.virtualKey != virtualKey)
            continue;
        // A keysym already collected is skipped, so each appears once, in table order: code 16
        // gives [Shift_L, Shift_R], and an unknown code gives an empty list.
        bool seen = false;
        for (std::uint32_t k : out)
            seen = seen || k == e.keysym;
        if (!seen)
            out.push_back(e.keysym);
    }
    return out;
}

std::optional<int> virtualKeyForKeysym(std::uint32_t keysym)
{
    // The first match wins, so XK_Print gives 44 and never 42; a keysym absent from the table
    // gives nullopt.
    for (const KeysymEntry& e : keysymTable()) {
        if (e.keysym == keysym)
            return e.virtualKey;
    }
    return std::nullopt;
}

QString keysymNameForVirtualKey(int virtualKey)
{
    // The name comes from the table, not from the X keysym name: code 33 (XK_Prior) gives
    // "Page_Up".
    for (const KeysymEntry& e : keysymTable()) {
        if (e.virtualKey == virtualKey)
            return QString::fromLatin1(e.name);
    }
    return {};
}

QString shortcutTrigger(int virtualKey, HotkeyModifiers modifiers)
{
    const QString key = keysymNameForVirtualKey(virtualKey);
    // Without a key name the modifiers are dropped as well, and the whole text is empty.
    if (key.isEmpty())
        return {};
    QString text;
    // The modifier order is fixed whatever the flags: code 33 with Shift and Control gives
    // "CTRL+SHIFT+Page_Up".
    if (modifiers.testFlag(HotkeyModifier::Control))
        text += QStringLiteral("CTRL+");
    if (modifiers.testFlag(HotkeyModifier::Alt))
        text += QStringLiteral("ALT+");
    if (modifiers.testFlag(HotkeyModifier::Shift))
        text += QStringLiteral("SHIFT+");
    return text + key;
}

} // namespace vernoa
