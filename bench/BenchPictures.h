#pragma once

// Test pictures for the benchmarks.
#include <QImage>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vernoa::bench {

// Smooth colour fields with fine grain: about as costly to decode as a detailed photo. `shift`
// moves the pattern, so two pictures of one size differ.
inline bool makePicture(const QString& path, QSize size, int shift = 0)
{
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t seed = 12345 + static_cast<std::uint32_t>(shift);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 27) - 16;
            const double u = (x + shift) / 310.0;
            const double v = y / 470.0;
            const int r = 128 + static_cast<int>(90 * std::sin(u + 0.7 * v)) + grain;
            const int g = 120 + static_cast<int>(80 * std::sin(1.3 * v - 0.4 * u)) + grain;
            const int b = 110 + static_cast<int>(70 * std::cos(0.6 * u + 0.9 * v)) + grain;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image.save(path, "JPEG", 90);
}

} // namespace vernoa::bench
