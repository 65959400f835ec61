#pragma once

namespace vernoa {

// Twips: 1/1440 inch. At 96 dots per inch a pixel is 15 twips.
inline constexpr int kTwipsPerInch = 1440;

inline constexpr int twipsPerPixel(double dotsPerInch)
{
    const double tpp = kTwipsPerInch / (dotsPerInch > 0 ? dotsPerInch : 96.0);
    // Whole twips per pixel, as the classic forms engine reports them.
    return tpp < 1 ? 1 : static_cast<int>(tpp);
}

} // namespace vernoa
