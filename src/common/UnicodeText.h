#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vernoa {

// Appends the code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0 when the bytes there are
// not one (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at);

// The bytes as UTF-8 with every byte that is not part of a well-formed sequence replaced by
// U+FFFD, the way text that cannot be shown exactly is shown as best it can.
std::string toValidUtf8(std::string_view bytes);

// UTF-16 code units (little- or big-endian bytes, no byte order mark) to UTF-8. A lone
// surrogate and a last odd byte become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-8 to UTF-16 bytes of the given order. Bytes that are not well-formed UTF-8 become U+FFFD.
std::string utf8ToUtf16(std::string_view utf8, bool bigEndian);

} // namespace vernoa
