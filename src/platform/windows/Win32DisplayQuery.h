#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vernoa {

struct Win32DisplayMode
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// One monitor of the desktop, in physical pixels of the virtual screen (the primary's top left
// corner is 0,0; others may lie at negative positions).
struct Win32Monitor
{
    std::wstring device; // "\\.\DISPLAY2", as Qt names the screen too
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// The current mode of the primary display as Windows reports it (EnumDisplaySettingsW with
// ENUM_CURRENT_SETTINGS): physical pixels, whatever the scale factor, and the colour depth in
// bits per pixel. Asked afresh each time; nullopt when there is no display to ask.
class Win32DisplayQuery
{
public:
    std::optional<Win32DisplayMode> current() const;
    // Every monitor (EnumDisplayMonitors and GetMonitorInfoW), the primary first, each at its
    // display's current mode and position (EnumDisplaySettingsW on its device): physical pixels
    // whatever this process's DPI awareness. Empty when there is no display to ask.
    std::vector<Win32Monitor> monitors() const;
};

} // namespace vernoa
