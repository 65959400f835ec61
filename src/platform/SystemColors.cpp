#include "SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace vernoa {

QColor SystemColors::resolve(ColorValue color) const
{
    if (color.isSystem())
        return systemColor(color.systemIndex());
    // Only the low three bytes carry a colour; other top bytes are not colours Windows draws,
    // and black is the sane reading of them.
    if (!color.isPlain())
        return QColor(Qt::black);
    return QColor(color.red(), color.green(), color.blue());
}

QColor PaletteSystemColors::systemColor(int index) const
{
    const QPalette palette = QGuiApplication::palette();
    // Windows' colour numbers (COLOR_*) mapped to the palette roles that mean the same.
    switch (index) {
    case 1: // COLOR_DESKTOP
        return QColor(Qt::black);
    case 5: // COLOR_WINDOW
        return palette.color(QPalette::Base);
    case 8: // COLOR_WINDOWTEXT
        return palette.color(QPalette::Text);
    case 13: // COLOR_HIGHLIGHT
        return palette.color(QPalette::Highlight);
    case 14: // COLOR_HIGHLIGHTTEXT
        return palette.color(QPalette::HighlightedText);
    case 15: // COLOR_BTNFACE
        return palette.color(QPalette::Button);
    case 16: // COLOR_BTNSHADOW
        return palette.color(QPalette::Dark);
    case 17: // COLOR_GRAYTEXT
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // COLOR_BTNTEXT
        return palette.color(QPalette::ButtonText);
    case 20: // COLOR_BTNHIGHLIGHT
        return palette.color(QPalette::Light);
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace vernoa
