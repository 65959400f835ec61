/*
 * Converts Windows' table colour for an index into an opaque QColor, dropping any alpha.
 */
#include "WindowsSystemColors.h"

#include "Win32SystemColors.h"

namespace vernoa {

QColor WindowsSystemColors::systemColor(int index) const
{
    // The index is handed to the Win32 layer unchanged, e.g. 0x80000001 for the desktop.
    const ColorValue color = Win32SystemColors().systemColor(index);
    return QColor(color.red(), color.green(), color.blue());
}

} // namespace vernoa
