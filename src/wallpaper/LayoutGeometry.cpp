/*
 * Computes where each layout puts a picture on the canvas and in the preview. Every quotient
 * passes through single() to become a single-precision value, and every position and size is
 * rounded half to even by roundToInt. fitRect and previewFitRect both take their scale from
 * fitScale. previewCentrePart starts from previewCentreRect's place and recomputes only a side the
 * screen cuts.
 */
#include "LayoutGeometry.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace vernoa {

namespace {

// A quotient as the layout computes it: a single-precision value.
double single(double numerator, double denominator)
{
    // The cast to float drops the double quotient to single precision, and widening back keeps
    // that value exactly for the double arithmetic that follows.
    return static_cast<double>(static_cast<float>(numerator / denominator));
}

// One side of previewCentrePart: the part from `start`, `length` long, of a picture `own` long
// on a screen `screen` long, in a preview `outer` long; `whole` is the picture's place along this
// side as previewCentreRect gives it (position and size).
std::pair<int, int> previewCentreSpan(int own, int screen, int outer, int start, int length,
                                      std::pair<int, int> whole)
{
    // A part reaching both ends of the picture is the whole side, so previewCentreRect's rounded
    // place is returned unchanged.
    if (start <= 0 && start + length >= own)
        return whole;
    const double scale = single(outer, screen);
    const double origin = outer / 2.0 - (own / 2.0) * scale;
    // Both edges are rounded from the unrounded origin, and the size is their difference. Example:
    // own 2000, screen 1000, outer 324 gives a scale of about 0.324 and an origin of about −162.
    // Start 500, length 1000 then gives from 0 and to 324, which is the whole preview.
    const int from = roundToInt(origin + start * scale);
    const int to = roundToInt(origin + (static_cast<double>(start) + length) * scale);
    return {from, to - from};
}

} // namespace

int roundToInt(double value)
{
    // NaN has no nearest integer, so it gives 0.
    if (std::isnan(value))
        return 0;
    const double r = roundHalfEven(value);
    const double lo = static_cast<double>(std::numeric_limits<int>::min());
    const double hi = static_cast<double>(std::numeric_limits<int>::max());
    // Clamping before the cast keeps a value beyond int, such as 3e9, from an undefined
    // conversion; it becomes the int maximum instead.
    return static_cast<int>(std::clamp(r, lo, hi));
}

QRect centreRect(QSize picture, QSize screen)
{
    const double w0 = picture.width();
    const double h0 = picture.height();
    return {roundToInt(screen.width() / 2.0 - w0 / 2.0),
            roundToInt(screen.height() / 2.0 - h0 / 2.0), roundToInt(w0), roundToInt(h0)};
}

float fitScale(QSize picture, QSize screen)
{
    // Guards the divisions below against a zero width or height.
    if (picture.isEmpty())
        return 0.0f;
    const float sW = static_cast<float>(screen.width()) / static_cast<float>(picture.width());
    const float sH = static_cast<float>(screen.height()) / static_cast<float>(picture.height());
    return std::min(sW, sH);
}

QRect fitRect(QSize picture, QSize screen)
{
    if (picture.isEmpty())
        return {};
    // Example: 1600×1200 on 1920×1080 gives sW 1.2 and sH 0.9, so s is 0.9. The drawing is
    // 1440×1080 at (240, 0).
    const double s = fitScale(picture, screen);
    const double w = picture.width() * s;
    const double h = picture.height() * s;
    return {roundToInt(screen.width() / 2.0 - w / 2.0), roundToInt(screen.height() / 2.0 - h / 2.0),
            roundToInt(w), roundToInt(h)};
}

QRect previewCentreRect(QSize picture, QSize screen, QSize previewOuter)
{
    const double w0 = picture.width();
    const double h0 = picture.height();
    const double w2 = previewOuter.width();
    const double h2 = previewOuter.height();
    const double scaleX = single(w2, screen.width());
    const double scaleY = single(h2, screen.height());
    // Each size is one single-precision quotient of the product W0·W2 by W1, not W0 times the
    // already rounded scaleX.
    return {roundToInt(w2 / 2.0 - (w0 / 2.0) * scaleX), roundToInt(h2 / 2.0 - (h0 / 2.0) * scaleY),
            roundToInt(single(w0 * w2, screen.width())),
            roundToInt(single(h0 * h2, screen.height()))};
}

QRect previewCentrePart(QSize picture, QSize screen, QSize previewOuter, QRect shown)
{
    const QRect whole = previewCentreRect(picture, screen, previewOuter);
    const auto [x, width] = previewCentreSpan(picture.width(), screen.width(), previewOuter.width(),
                                              shown.x(), shown.width(), {whole.x(), whole.width()});
    const auto [y, height] =
        previewCentreSpan(picture.height(), screen.height(), previewOuter.height(), shown.y(),
                          shown.height(), {whole.y(), whole.height()});
    return {x, y, width, height};
}

QRect previewFitRect(QSize picture, QSize screen, QSize previewOuter)
{
    if (picture.isEmpty())
        return {};
    const double s = fitScale(picture, screen);
    const double w = picture.width() * s;
    const double h = picture.height() * s;
    const double w2 = previewOuter.width();
    const double h2 = previewOuter.height();
    const double scaleX = single(w2, screen.width());
    const double scaleY = single(h2, screen.height());
    return {roundToInt(w2 / 2.0 - (w / 2.0) * scaleX), roundToInt(h2 / 2.0 - (h / 2.0) * scaleY),
            roundToInt(single(w * w2, screen.width())),
            roundToInt(single(h * h2, screen.height()))};
}

std::vector<int> tileOrigins(int pictureExtent, int screenExtent)
{
    std::vector<int> origins;
    // With no extent the loop below would never advance, so no origin is given.
    if (pictureExtent <= 0)
        return origins;
    // Example: a picture 800 wide on a 1920 screen gives origins 0, 800 and 1600.
    for (std::int64_t at = 0; at < screenExtent; at += pictureExtent)
        origins.push_back(static_cast<int>(at));
    return origins;
}

} // namespace vernoa
