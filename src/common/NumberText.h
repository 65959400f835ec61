#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vernoa {

// Text to number the way settings and fields are read: the longest leading part that forms a
// number (blanks, optional sign, digits, optional decimal part); 0 when the text does not begin
// with one. "2.5" -> 2.5, "12abc" -> 12, "abc" -> 0, "-.5" -> -0.5.
double leadingNumber(std::string_view text);

// Round to the nearest integer, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);

// Rounded and range-checked conversions; nullopt when the rounded value does not fit the type.
std::optional<std::int16_t> toInt16(double value);
std::optional<std::int32_t> toInt32(double value);

// Shortest plain decimal text, without an exponent, that reads back as the same
// single-precision number ("1935", "0.1", "300000").
std::string formatSingle(double value);

} // namespace vernoa
