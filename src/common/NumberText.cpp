/*
 * Reads numbers from settings text and turns numbers back into integers and text. leadingNumber
 * scans the longest leading number by hand and passes only that slice to std::from_chars. toInt16
 * and toInt32 share one template that rounds ties to even, then range-checks. formatSingle prints
 * in fixed notation so that leadingNumber can read the text back.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vernoa {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

double leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    // A '.' counts only when digits follow it: "5.x" reads as 5, and "." alone reads as 0.
    bool haveDigits = i > intStart;
    std::size_t end = i;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        if (j > i + 1) {
            haveDigits = true;
            end = j;
        }
    }
    if (!haveDigits)
        return 0.0;

    std::string_view number = text.substr(start, end - start);
    // std::from_chars rejects a leading '+', so it is dropped here; a '-' stays.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // For example, a 1 followed by 400 zeros reads as +infinity instead of 0.
    if (result.ec == std::errc::result_out_of_range)
        return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    return value;
}

double roundHalfEven(double value)
{
    // The default floating-point rounding mode is round-to-nearest-even.
    return std::nearbyint(value);
}

namespace {
template <typename T> std::optional<T> toInteger(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = roundHalfEven(value);
    // Both bounds are exact in double, and the check applies to the rounded value. So 32767.5
    // rounds to 32768 and fails for int16, while -32768.5 rounds to -32768 and fits.
    if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(rounded);
}
} // namespace

std::optional<std::int16_t> toInt16(double value)
{
    return toInteger<std::int16_t>(value);
}
std::optional<std::int32_t> toInt32(double value)
{
    return toInteger<std::int32_t>(value);
}

std::string formatSingle(double value)
{
    const float single = static_cast<float>(value);
    // -0.0f compares equal to 0.0f, and so does any value too small for a float.
    if (single == 0.0f)
        return "0"; // never "-0"
    // Plain digits, never an exponent: reading takes only the leading number, so "3e+05" would
    // come back as 3. The largest single has 39 digits, the smallest 45 decimals after "0.".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

} // namespace vernoa
