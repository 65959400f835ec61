#pragma once

#include "wallpaper/LayoutChoice.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << "x" << size.height();
}
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace vernoa {
inline void PrintTo(RenderMode mode, std::ostream* os)
{
    *os << "RenderMode(" << static_cast<int>(mode) << ")";
}
} // namespace vernoa

namespace vernoa::test {

// The screen most geometry cases use, and a background no picture in them has.
inline const QSize kXga{1024, 768};
inline const QColor kBack(255, 0, 255);
inline constexpr QRgb kBackRgb = 0xFF00FF;

// A layout choice without the automatic part.
inline LayoutChoice layout(int mode, bool keepAspect = false)
{
    return {mode, keepAspect, 0, 0, 0};
}

// Picture files made byte by byte, for formats or sizes Qt's writers cannot give a test.

// A GIF89a of the given frames (all the same size, at most 256 colours between them); an
// animation loops forever with `delay` hundredths of a second per frame. Given `claimedSize`,
// the header and every frame claim that size while the data stays that of the frames. Qt reads
// GIF but does not write it.
QByteArray gifBytes(const std::vector<QImage>& frames, int delay = 10, QSize claimedSize = {});

// A baseline greyscale JPEG of width × height whose every pixel is `grey`, written straight as
// entropy-coded blocks: 2 bits per 8 × 8 block, so 20000 × 20000 takes 1.5 MB and no time,
// where encoding a real image of that size would need 1.6 GB.
QByteArray uniformJpegBytes(int width, int height, int grey);

// The JPEG with an EXIF block holding only Orientation (1 to 8) spliced in after its start.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);

// A 24-bit BMP whose header claims width × height, followed by grey pixel data for it unless
// `withPixels` is false.
QByteArray bmpBytes(int width, int height, bool withPixels = true);

// A 32-bit BMP of the image (no compression, the fourth byte of each pixel unused), which
// Qt's writer never makes: it writes 24 bits a pixel.
QByteArray bmp32Bytes(const QImage& image);

// The same BMP with its rows stored from the top down, as the header says by a negative height.
QByteArray storedTopDown(const QByteArray& bmp);

// The image encoded by Qt's writer ("BMP", "JPEG", "PNG").
QByteArray encoded(const QImage& image, const char* format, int quality = -1);

bool writeFile(const QString& path, const QByteArray& bytes);

// Every pixel tells where it lies in its picture: red = x, green = y (both modulo 256), blue
// between 40 and 160 (from the higher bits). No picture pixel is the magenta background below.
QRgb coordinateColour(int x, int y);
// A picture of coordinate colours; with block 2, each 2 × 2 square has one colour, so a 2:1
// reduction by area averaging gives coordinateColour(x, y) exactly.
QImage coordinatePicture(QSize size, int block = 1);

// The number of pixels of `image` for which `wrong(x, y, rgb)` holds; the first is described in
// `first` for the failure message.
qint64 countWhere(const QImage& image, const std::function<bool(int, int, QRgb)>& wrong,
                  QString* first = nullptr);
// The number of pixels whose RGB differs from expected(x, y) by more than `tolerance` in a channel.
qint64 countDifferences(const QImage& image, const std::function<QRgb(int, int)>& expected,
                        int tolerance = 0, QString* first = nullptr);
bool near(QRgb a, QRgb b, int tolerance);

} // namespace vernoa::test
