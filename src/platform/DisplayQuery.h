#pragma once

namespace vernoa {

// The current mode of the primary display, in physical pixels. Asked afresh each time.
struct DisplayMode
{
    int width = 0;
    int height = 0;
    int depth = 0;               // bits per pixel
    double devicePixelRatio = 1; // physical pixels per logical (96 dpi) pixel
};

class DisplayQuery
{
public:
    virtual ~DisplayQuery() = default;
    virtual DisplayMode current() const = 0;
};

// Through QScreen: logical size times the device pixel ratio, for platforms without a better
// source (Wayland, offscreen). Rounding can be one pixel off under fractional scale factors.
class ScreenDisplayQuery : public DisplayQuery
{
public:
    DisplayMode current() const override;
};

} // namespace vernoa
