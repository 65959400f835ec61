/*
 * Shrinks a font, keeping its face and its unit, until the width the caller measures for it fits
 * the room.
 */
#include "ui/FontFitting.h"

#include <QFontInfo>

#include <algorithm>

namespace vernoa {

namespace {
// The same face at `size` points, in the unit the font was given in.
QFont atSize(const QFont& design, double designSize, double size)
{
    // A pixel-sized font is scaled by the ratio of sizes, never below 1 px. For example, 12 px at
    // a design size of 9 pt and a target of 6 pt gives 8 px.
    QFont font = design;
    if (design.pointSizeF() > 0)
        font.setPointSizeF(size);
    else if (design.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(design.pixelSize() * size / designSize)));
    return font;
}
} // namespace

QFont fontToFit(const QFont& design, double room,
                const std::function<double(const QFont&)>& widthAt)
{
    const double designSize =
        design.pointSizeF() > 0 ? design.pointSizeF() : QFontInfo(design).pointSizeF();
    QFont wanted = design;
    double needed = widthAt(wanted);
    double size = designSize;
    while (room > 0 && designSize > 0 && needed > room && size > kSmallestFittingPointSize) {
        // Each step takes the smaller of the proportional size and a quarter point less, never
        // below the floor. For example, at 10 pt, needing 120 in a room of 100, the first try is
        // 8.33 pt.
        size = std::max(kSmallestFittingPointSize, std::min(size - 0.25, size * room / needed));
        wanted = atSize(design, designSize, size);
        needed = widthAt(wanted);
    }
    return wanted;
}

} // namespace vernoa
