#pragma once

#include "common/ColorValue.h"

#include <QColor>

namespace vernoa {

// Resolves the system colours of a colour value (0x800000nn) to real colours.
class SystemColors
{
public:
    virtual ~SystemColors() = default;
    virtual QColor systemColor(int index) const = 0;

    QColor resolve(ColorValue color) const;
};

// Linux and other desktops without Windows' colour table: the desktop colour is black
// unless a desktop backend knows better; the rest follow the application palette.
class PaletteSystemColors : public SystemColors
{
public:
    QColor systemColor(int index) const override;
};

} // namespace vernoa
