#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace vernoa {

// Where a layout puts a picture of W0 × H0 on a W1 × H1 canvas and in the preview.
//
// Arithmetic: every quotient is a single-precision value (W1 / W0, W2 / W1, …); sums and
// products built from them are exact, and a position or size is then rounded to the nearest
// integer, ties to the even neighbour (461.5 → 462, 460.5 → 460).

// The preview box: its outer size W2 × H2 (324 × 244 at 15 twips per pixel) gives the scale and
// centre of the centred and fitted previews; its drawing area SW × SH (320 × 240, inside a
// 2-pixel border) is the picture the window shows and what the tiled and stretched previews fill.
struct PreviewFrame
{
    QSize outer{324, 244};
    QSize drawing{320, 240};
};

// Centre: the whole picture unscaled at round(W1/2 − W0/2), round(H1/2 − H0/2).
QRect centreRect(QSize picture, QSize screen);

// Fit: s = the smaller of W1 / W0 and H1 / H0 (single precision); 0 for an empty picture.
float fitScale(QSize picture, QSize screen);

// Fit: round(W1/2 − W0·s/2), round(H1/2 − H0·s/2), round(W0·s) × round(H0·s). Empty for an
// empty picture.
QRect fitRect(QSize picture, QSize screen);

// Preview of the centre layout, in drawing-area pixels:
// round(W2/2 − (W0/2)·(W2/W1)), round(H2/2 − (H0/2)·(H2/H1)), round(W0·W2/W1) × round(H0·H2/H1).
QRect previewCentreRect(QSize picture, QSize screen, QSize previewOuter);

// Where the part `shown` of a centred picture (in the picture's own pixels: what the canvas
// holds of it) lands in the preview. Along a side the screen shows whole, exactly as
// previewCentreRect. Along a side the screen cuts, the part's edges are placed from the picture's
// unrounded position, (W2/2 − (W0/2)·(W2/W1)) + x·(W2/W1): rounded first, that position can lie
// up to half a pixel from where the picture belongs, and the part's edge, scaled from it, then
// lands a pixel inside the preview with a line of background beyond it. So placed, a picture
// larger than the screen covers the whole preview.
QRect previewCentrePart(QSize picture, QSize screen, QSize previewOuter, QRect shown);

// Preview of the fit layout: round(W2/2 − (W0·s/2)·(W2/W1)), round(H2/2 − (H0·s/2)·(H2/H1)),
// round(W0·s·W2/W1) × round(H0·s·H2/H1).
QRect previewFitRect(QSize picture, QSize screen, QSize previewOuter);

// Tile: the origins 0, W0, 2·W0, … below the screen's extent. The counter is 64 bits wide, so
// a picture of 40000 pixels cannot overflow it, and a picture of no extent gives no origin at
// all instead of a loop that never ends.
std::vector<int> tileOrigins(int pictureExtent, int screenExtent);

// A position or size rounded half to even and kept inside int.
int roundToInt(double value);

} // namespace vernoa
