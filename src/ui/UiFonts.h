#pragma once

#include <QFont>
#include <QStringList>

namespace vernoa {

// The Japanese faces the window asks for, best first. Windows has the first ones; Debian has
// no alias for "ＭＳ Ｐゴシック", so the list goes on to faces a Linux desktop does have.
QStringList japaneseFontFamilies();

// A font of the window at the given size in points.
QFont japaneseFont(double pointSize);

// The size of the window's ordinary texts, in points.
inline constexpr double kBaseFontPointSize = 9.0;

} // namespace vernoa
