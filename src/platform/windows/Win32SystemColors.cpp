#include "Win32SystemColors.h"

#include <windows.h>

namespace vernoa {

ColorValue Win32SystemColors::systemColor(int index) const
{
    // GetSysColor answers 0x00BBGGRR, the layout of a plain colour value.
    return ColorValue{static_cast<std::uint32_t>(GetSysColor(index)) & 0x00FFFFFFu};
}

ColorValue Win32SystemColors::resolve(ColorValue color) const
{
    if (color.isSystem())
        return systemColor(color.systemIndex());
    if (!color.isPlain())
        return ColorValue{0};
    return color;
}

} // namespace vernoa
