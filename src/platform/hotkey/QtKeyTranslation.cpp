#include "QtKeyTranslation.h"

#include <array>
#include <utility>

namespace vernoa {

namespace {

using Pair = std::pair<int, int>; // Qt key, virtual-key code

constexpr std::array kNamedKeys{
    Pair{Qt::Key_Cancel, 3},    Pair{Qt::Key_Backspace, 8},
    Pair{Qt::Key_Tab, 9},       Pair{Qt::Key_Backtab, 9}, // Shift+Tab
    Pair{Qt::Key_Clear, 12},    Pair{Qt::Key_Return, 13},
    Pair{Qt::Key_Enter, 108}, // the keypad's Enter, "テンキーEnter"
    Pair{Qt::Key_Shift, 16},    Pair{Qt::Key_Control, 17},
    Pair{Qt::Key_Alt, 18},      Pair{Qt::Key_Pause, 19},
    Pair{Qt::Key_CapsLock, 20}, Pair{Qt::Key_Escape, 27},
    Pair{Qt::Key_Space, 32},    Pair{Qt::Key_PageUp, 33},
    Pair{Qt::Key_PageDown, 34}, Pair{Qt::Key_End, 35},
    Pair{Qt::Key_Home, 36},     Pair{Qt::Key_Left, 37},
    Pair{Qt::Key_Up, 38},       Pair{Qt::Key_Right, 39},
    Pair{Qt::Key_Down, 40},     Pair{Qt::Key_Select, 41},
    Pair{Qt::Key_Printer, 42},  Pair{Qt::Key_Execute, 43},
    Pair{Qt::Key_Print, 44},  // the Print Screen key is VK_SNAPSHOT
    Pair{Qt::Key_SysReq, 44}, // the same key with Alt
    Pair{Qt::Key_Insert, 45},   Pair{Qt::Key_Delete, 46},
    Pair{Qt::Key_Help, 47},     Pair{Qt::Key_NumLock, 144},
};

// Keys that mean the keypad when Qt::KeypadModifier comes with them. Without Num Lock the
// keypad sends Home, End, the arrows … and those keep their own codes, as on Windows.
constexpr std::array kKeypadKeys{
    Pair{Qt::Key_Asterisk, 106}, Pair{Qt::Key_Plus, 107},  Pair{Qt::Key_Minus, 109},
    Pair{Qt::Key_Period, 110},   Pair{Qt::Key_Comma, 110}, // the decimal key of some locales
    Pair{Qt::Key_Slash, 111},
};

constexpr std::array kUsLayoutKeys{
    Pair{Qt::Key_Semicolon, 186},
    Pair{Qt::Key_Colon, 186},
    Pair{Qt::Key_Equal, 187},
    Pair{Qt::Key_Plus, 187},
    Pair{Qt::Key_Comma, 188},
    Pair{Qt::Key_Less, 188},
    Pair{Qt::Key_Minus, 189},
    Pair{Qt::Key_Underscore, 189},
    Pair{Qt::Key_Period, 190},
    Pair{Qt::Key_Greater, 190},
    Pair{Qt::Key_Slash, 191},
    Pair{Qt::Key_Question, 191},
    Pair{Qt::Key_QuoteLeft, 192},
    Pair{Qt::Key_AsciiTilde, 192},
    Pair{Qt::Key_BracketLeft, 219},
    Pair{Qt::Key_BraceLeft, 219},
    Pair{Qt::Key_Backslash, 220},
    Pair{Qt::Key_Bar, 220},
    Pair{Qt::Key_yen, 220},
    Pair{Qt::Key_BracketRight, 221},
    Pair{Qt::Key_BraceRight, 221},
    Pair{Qt::Key_Apostrophe, 222},
    Pair{Qt::Key_QuoteDbl, 222},
    // The digit row with Shift.
    Pair{Qt::Key_Exclam, '1'},
    Pair{Qt::Key_At, '2'},
    Pair{Qt::Key_NumberSign, '3'},
    Pair{Qt::Key_Dollar, '4'},
    Pair{Qt::Key_Percent, '5'},
    Pair{Qt::Key_AsciiCircum, '6'},
    Pair{Qt::Key_Ampersand, '7'},
    Pair{Qt::Key_Asterisk, '8'},
    Pair{Qt::Key_ParenLeft, '9'},
    Pair{Qt::Key_ParenRight, '0'},
};

// The punctuation keys of a US keyboard, unshifted: the first entry of each code above.
constexpr int kFirstOemCode = 186;
constexpr int kLastOemCode = 222;

template <std::size_t N> std::optional<int> lookup(const std::array<Pair, N>& table, int qtKey)
{
    for (const Pair& p : table) {
        if (p.first == qtKey)
            return p.second;
    }
    return std::nullopt;
}

template <std::size_t N>
std::optional<int> reverseLookup(const std::array<Pair, N>& table, int virtualKey)
{
    for (const Pair& p : table) {
        if (p.second == virtualKey)
            return p.first;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> virtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 96 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
    if (keypad) {
        if (const auto vk = lookup(kKeypadKeys, qtKey))
            return vk;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
        return 112 + (qtKey - Qt::Key_F1);
    return lookup(kNamedKeys, qtKey);
}

bool movesFocus(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab;
}

bool isModifierKey(int qtKey)
{
    return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt;
}

std::optional<int> usLayoutVirtualKeyFromQtKey(int qtKey)
{
    return lookup(kUsLayoutKeys, qtKey);
}

std::optional<int> qtKeyFromVirtualKey(int virtualKey)
{
    const int keypad = Qt::KeypadModifier;
    if (virtualKey >= '0' && virtualKey <= '9')
        return Qt::Key_0 + (virtualKey - '0');
    if (virtualKey >= 96 && virtualKey <= 105)
        return keypad | (Qt::Key_0 + (virtualKey - 96));
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return Qt::Key_A + (virtualKey - 'A');
    if (virtualKey >= 112 && virtualKey <= 127)
        return Qt::Key_F1 + (virtualKey - 112);
    // The keypad's Enter and operators; the first of two Qt keys for one code wins (the decimal
    // key is Period, Comma only in some locales).
    if (virtualKey == 108)
        return keypad | Qt::Key_Enter;
    if (const auto key = reverseLookup(kKeypadKeys, virtualKey))
        return keypad | *key;
    return reverseLookup(kNamedKeys, virtualKey);
}

std::optional<int> usLayoutQtKeyFromVirtualKey(int virtualKey)
{
    if (virtualKey < kFirstOemCode || virtualKey > kLastOemCode)
        return std::nullopt;
    return reverseLookup(kUsLayoutKeys, virtualKey);
}

} // namespace vernoa
