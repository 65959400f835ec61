#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QImage;
class QIODevice;
class QSize;

namespace vernoa {

// Writes a picture as the 24-bit BMP every desktop reads: the same bytes Qt's own writer gives
// for a 32-bit picture, made in bands of rows, each band converted once and written in one
// call. Whoever needs the same rows besides (the spanned canvas's file takes every monitor's)
// is handed each row as it is converted, so no pixel is converted twice.
class BmpWriter
{
public:
    // One converted row: `y` counted from the picture's top, `bytes` its pixels without the
    // padding. Called from the thread that writes, bottom row first, as the file stores them.
    using RowTap = std::function<void(int y, const char* bytes, qsizetype size)>;

    static constexpr qsizetype kHeaderBytes = 54;

    // Bytes of one row in the file, the padding to four bytes included.
    static qsizetype stride(int width);
    // The file and information headers of a picture of `size`.
    static QByteArray header(QSize size, int dotsPerMeterX, int dotsPerMeterY);
    // Converts one row of 32-bit pixels to the file's three bytes a pixel.
    static void convertRow(const uchar* rgb32, int width, char* out);

    // Writes `image` (converted to 32 bits first when it is not) to `device`. False when the
    // device took less than it was given.
    static bool write(const QImage& image, QIODevice& device, const RowTap& tap = {});
};

} // namespace vernoa
