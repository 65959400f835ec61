/*
 * Converts between hotkey names and 16-bit key codes in both directions. Both convertKey overloads
 * search kTable first, so a table name or code takes precedence over any other reading. Only after
 * that do they fall back to the character itself: ASCII maps to its own code, half-width katakana
 * are mapped by arithmetic, and any other character goes through the codec's one- or two-byte
 * encoding. Without a codec, such a name reads as '?' and such a code gives an empty name.
 */
#include "KeyNames.h"

#include "AnsiCodec.h"
#include "UnicodeText.h"

#include <array>
#include <cstring>

namespace vernoa {

namespace {

// Both conversions search this table linearly from the front, so entry order decides precedence;
// its size is the count keyNameTable reports.
constexpr std::array<KeyNameEntry, 60> kTable{{
    {3, "Cancel"},
    {8, "BackSpace"},
    {9, "Tab"},
    {12, "Clear"},
    {13, "Enter"},
    {16, "Shift"},
    {17, "Ctrl"},
    {18, "Menu"},
    {19, "Pause"},
    {20, "CapsLock"},
    {27, "Esc"},
    {32, "Space"},
    {33, "PageUp"},
    {34, "PageDown"},
    {35, "End"},
    {36, "Home"},
    {37, "←"},
    {38, "↑"},
    {39, "→"},
    {40, "↓"},
    {41, "Select"},
    {42, "PrintScreen"},
    {43, "Execute"},
    {44, "Snapshot"},
    {45, "Ins"},
    {46, "Del"},
    {47, "Help"},
    {144, "NumLock"},
    {96, "テンキー0"},
    {97, "テンキー1"},
    {98, "テンキー2"},
    {99, "テンキー3"},
    {100, "テンキー4"},
    {101, "テンキー5"},
    {102, "テンキー6"},
    {103, "テンキー7"},
    {104, "テンキー8"},
    {105, "テンキー9"},
    {106, "テンキー*"},
    {107, "テンキー+"},
    {108, "テンキーEnter"},
    {109, "テンキー-"},
    {110, "テンキー."},
    {111, "テンキー/"},
    {112, "F1"},
    {113, "F2"},
    {114, "F3"},
    {115, "F4"},
    {116, "F5"},
    {117, "F6"},
    {118, "F7"},
    {119, "F8"},
    {120, "F9"},
    {121, "F10"},
    {122, "F11"},
    {123, "F12"},
    {124, "F13"},
    {125, "F14"},
    {126, "F15"},
    {127, "F16"},
}};

// Half-width katakana: single bytes 0xA1..0xDF of code page 932, U+FF61..U+FF9F.
constexpr unsigned kHalfKanaFirstByte = 0xA1, kHalfKanaLastByte = 0xDF, kHalfKanaFirstCp = 0xFF61;

std::string utf8Of(char32_t cp)
{
    std::string out;
    appendUtf8(out, cp);
    return out;
}

// The first UTF-8 character of `text` (its bytes) and its code point; invalid bytes count alone.
std::string_view firstCharacter(std::string_view text, char32_t& cp)
{
    // Needs non-empty text, which convertKey checks first. The length is guessed from the lead
    // byte alone and then verified.
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len > text.size() || !isValidUtf8(text.substr(0, len)))
        len = 1;
    // 0xFF >> (len + 1) keeps the lead byte's payload bits, 0x1F for two bytes. For example, "é"
    // is C3 A9, giving (0x03 << 6) | 0x29 = 0xE9. A byte that starts no valid sequence keeps its
    // own value, 0x80 or above.
    cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return text.substr(0, len);
}

} // namespace

const KeyNameEntry* keyNameTable(std::size_t& count)
{
    count = kTable.size();
    return kTable.data();
}

std::optional<std::int16_t> convertKey(std::string_view name, const AnsiCodec* codec)
{
    if (name.empty())
        return std::nullopt;
    for (const KeyNameEntry& e : kTable) {
        if (name == e.name)
            return e.code;
    }
    char32_t cp = 0;
    const std::string_view first = firstCharacter(name, cp);
    // ASCII maps to itself, so "A" gives 65; a stray byte has a cp of 0x80 or more and goes on.
    if (cp < 0x80)
        return static_cast<std::int16_t>(cp);
    // For example, U+FF71 is 0x10 past U+FF61, giving 0xA1 + 0x10 = 0xB1 with no codec.
    if (cp >= kHalfKanaFirstCp && cp <= kHalfKanaFirstCp + (kHalfKanaLastByte - kHalfKanaFirstByte))
        return static_cast<std::int16_t>(kHalfKanaFirstByte + (cp - kHalfKanaFirstCp));
    if (codec) {
        if (const auto bytes = codec->fromUtf8(first)) {
            if (bytes->size() == 1)
                return static_cast<std::int16_t>(static_cast<unsigned char>((*bytes)[0]));
            if (bytes->size() == 2) {
                // A double-byte character's code is its two bytes, lead byte high, as a
                // signed 16-bit value.
                const unsigned v = static_cast<unsigned char>((*bytes)[0]) << 8 |
                                   static_cast<unsigned char>((*bytes)[1]);
                // Bytes 0x82 0xA0 give 0x82A0 = 33440, which is -32096 as an int16; any lead byte
                // of 0x80 or more makes the code negative.
                return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
            }
        }
    }
    return static_cast<std::int16_t>('?'); // what the code page makes of a character it lacks
}

std::string convertKey(std::int16_t code, const AnsiCodec* codec)
{
    // The table comes first: code 97 gives "テンキー1", not "a".
    for (const KeyNameEntry& e : kTable) {
        if (code == e.code)
            return e.name;
    }
    // Read as unsigned, a negative double-byte code gets its two bytes back: -32096 becomes
    // 0x82A0.
    const auto u = static_cast<std::uint16_t>(code);
    if (u < 0x80)
        return std::string(1, static_cast<char>(u));
    if (u >= kHalfKanaFirstByte && u <= kHalfKanaLastByte)
        return utf8Of(kHalfKanaFirstCp + (u - kHalfKanaFirstByte));
    if (codec) {
        std::string bytes;
        if (u > 0xFF)
            bytes += static_cast<char>(u >> 8);
        bytes += static_cast<char>(u & 0xFF);
        if (const auto text = codec->toUtf8(bytes))
            return *text;
    }
    // No character in the code page: an empty name, which stands for no key.
    return {};
}

} // namespace vernoa
