#pragma once

#include "common/ColorValue.h"

namespace vernoa {

// Windows' own colour table (GetSysColor), for colour values that name a system colour
// (0x800000nn, e.g. the desktop colour 0x80000001).
class Win32SystemColors
{
public:
    // The colour Windows uses for COLOR_* number `index`; black for numbers it does not know.
    ColorValue systemColor(int index) const;
    // A plain colour as it is, a system colour looked up; other top bytes are not colours
    // Windows draws, and read as black.
    ColorValue resolve(ColorValue color) const;
};

} // namespace vernoa
