#pragma once

#include <cstdint>
#include <string>

namespace vernoa {

// A colour as the settings file stores it: 0x00BBGGRR for a plain colour, or 0x800000nn for
// the system colour number nn. Stored as signed decimal text (0x80000001 is "-2147483647").
struct ColorValue
{
    std::uint32_t value = 0;

    static constexpr std::uint32_t kSystemFlag = 0x80000000u;
    static constexpr ColorValue fromRgb(int r, int g, int b)
    {
        return {static_cast<std::uint32_t>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF))};
    }
    static constexpr ColorValue system(int index)
    {
        return {kSystemFlag | static_cast<std::uint32_t>(index & 0xFF)};
    }
    static constexpr ColorValue fromSigned(std::int32_t stored)
    {
        return {static_cast<std::uint32_t>(stored)};
    }

    constexpr bool isSystem() const { return (value & 0xFFFFFF00u) == kSystemFlag; }
    constexpr int systemIndex() const { return static_cast<int>(value & 0xFFu); }
    // A plain colour: the top byte is zero.
    constexpr bool isPlain() const { return (value & 0xFF000000u) == 0; }
    constexpr int red() const { return static_cast<int>(value & 0xFFu); }
    constexpr int green() const { return static_cast<int>(value >> 8 & 0xFFu); }
    constexpr int blue() const { return static_cast<int>(value >> 16 & 0xFFu); }
    constexpr std::int32_t toSigned() const { return static_cast<std::int32_t>(value); }
    std::string toText() const { return std::to_string(toSigned()); }

    friend constexpr bool operator==(ColorValue, ColorValue) = default;
};

// The desktop colour, the default background of a wallpaper.
inline constexpr ColorValue kDefaultBackColor = ColorValue::system(1);

} // namespace vernoa
