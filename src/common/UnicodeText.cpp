/*
 * Converts text between UTF-8 and UTF-16 byte strings and repairs malformed UTF-8.
 * utf8SequenceLength is the single validator: toValidUtf8 and utf8ToUtf16 both walk their input
 * with it. Wherever it returns 0, one input byte is consumed and one U+FFFD is produced.
 * decodeSequence and appendUtf8 are the raw decoder and encoder underneath.
 */
#include "UnicodeText.h"

namespace vernoa {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// For example, unit 0x00E9 becomes E9 00 little-endian and 00 E9 big-endian.
void appendUnit(std::string& out, char16_t unit, bool bigEndian)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out += high;
        out += low;
    } else {
        out += low;
        out += high;
    }
}

// The code point of a well-formed sequence of `length` bytes.
char32_t decodeSequence(std::string_view bytes, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (length == 1)
        return lead;
    // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. The bytes are read without checks.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
    return cp;
}

} // namespace

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at)
{
    if (at >= bytes.size())
        return 0;
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t min = 0;
    // C0 and C1 are excluded because they can only start overlong forms, and F5 and above because
    // they exceed U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF)
        length = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4, min = 0x10000;
    else
        return 0;
    if (bytes.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(bytes[at + k]) & 0xC0) != 0x80)
            return 0;
    }
    const char32_t cp = decodeSequence(bytes, at, length);
    // The minimum per length rejects overlong forms such as E0 80 80, which decodes to 0. ED A0 80
    // decodes to surrogate U+D800 and F4 90 80 80 to 0x110000; both are rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

std::string toValidUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        // One replacement per bad byte: a sequence cut after E3 81 yields two U+FFFD.
        if (length == 0) {
            appendUtf8(out, kReplacement);
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    const auto unitAt = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        // A high surrogate is joined only when a whole next unit exists and is a low surrogate.
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : char32_t(unit));
    }
    // An odd byte count leaves exactly one byte after the loop.
    if (i < bytes.size())
        appendUtf8(out, kReplacement);
    return out;
}

std::string utf8ToUtf16(std::string_view utf8, bool bigEndian)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = utf8SequenceLength(utf8, i);
        const char32_t cp = length == 0 ? kReplacement : decodeSequence(utf8, i, length);
        i += length == 0 ? 1 : length;
        // For example, U+1F600 minus 0x10000 is 0xF600, which splits into D800 + 0x3D = D83D and
        // DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            appendUnit(out, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)), bigEndian);
            appendUnit(out, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)), bigEndian);
        } else {
            appendUnit(out, static_cast<char16_t>(cp), bigEndian);
        }
    }
    return out;
}

} // namespace vernoa
