#pragma once

#include "platform/SystemColors.h"

namespace vernoa {

// The system colours (0x800000nn) from Windows' own colour table (GetSysColor): the desktop
// colour 0x80000001 is the colour the user gave the desktop.
class WindowsSystemColors : public SystemColors
{
public:
    QColor systemColor(int index) const override;
};

} // namespace vernoa
