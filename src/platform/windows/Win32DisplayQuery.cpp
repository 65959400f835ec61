#include "Win32DisplayQuery.h"

#include <windows.h>

namespace vernoa {

std::optional<Win32DisplayMode> Win32DisplayQuery::current() const
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // A session without a display (a service, Wine without an X server) answers with 0 × 0.
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmPelsWidth == 0 ||
        mode.dmPelsHeight == 0)
        return std::nullopt;
    return Win32DisplayMode{static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                            static_cast<int>(mode.dmBitsPerPel)};
}

} // namespace vernoa
