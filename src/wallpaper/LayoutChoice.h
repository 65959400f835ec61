#pragma once

#include <QSize>

namespace vernoa {

// The choice of the "表示位置" group, as the settings file stores it. None: no option chosen yet.
enum class LayoutMode
{
    None = 0,
    Centre = 1,
    Tile = 2,
    Enlarge = 3,
    Automatic = 4
};

// The drawing actually performed. None: the layout draws nothing.
enum class RenderMode
{
    None = 0,
    Centre = 1,
    Tile = 2,
    Fit = 3,
    Stretch = 4
};

// Everything the layout options decide about one composition. The values are kept as the
// settings file and the option buttons give them (plain integers), because any value outside
// the known ones is legal there and simply draws nothing.
struct LayoutChoice
{
    int layoutMode = 0;      // LayoutMode
    bool keepAspect = false; // "縦横比を維持" (Check5): enlarge keeps the aspect ratio
    int largeMode = 0;       // 1 "中央", 2 "並べて", 3 "拡大", for pictures at or above
    int smallMode = 0;       // the same choice for pictures below the threshold
    int threshold = 0;       // the threshold: whole percent, 0 to 100
};

// True when the automatic layout counts the picture as large: m = the smaller of W0 / W1 and
// H0 / H1, p = m × 100, both in single precision, and large unless threshold > p (a picture
// exactly at the threshold is large). The screen must not be empty.
bool isLargePicture(int threshold, QSize picture, QSize screen);

// The drawing a choice leads to for a picture of W0 × H0 on a W1 × H1 screen. The picture size
// matters only to the automatic layout.
RenderMode chooseRenderMode(const LayoutChoice& choice, QSize picture, QSize screen);

} // namespace vernoa
