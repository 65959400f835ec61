#pragma once

#include <QFont>

#include <functional>

namespace vernoa {

// The smallest size a text is shrunk to; below it a text is cut rather than unreadable.
inline constexpr double kSmallestFittingPointSize = 6.0;

// `design` itself when `widthAt(design)` is within `room`; otherwise the largest smaller size of
// the same face, down to kSmallestFittingPointSize, at which it is. Sizes are tried in
// proportion first, then by quarter points, as a face's widths do not scale exactly with its
// size. A font given in pixels stays in pixels.
QFont fontToFit(const QFont& design, double room,
                const std::function<double(const QFont&)>& widthAt);

} // namespace vernoa
