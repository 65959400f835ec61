#pragma once

#include <optional>

namespace vernoa {

struct Win32DisplayMode
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// The current mode of the primary display as Windows reports it (EnumDisplaySettingsW with
// ENUM_CURRENT_SETTINGS): physical pixels, whatever the scale factor, and the colour depth in
// bits per pixel. Asked afresh each time; nullopt when there is no display to ask.
class Win32DisplayQuery
{
public:
    std::optional<Win32DisplayMode> current() const;
};

} // namespace vernoa
