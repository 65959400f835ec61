#include "BmpWriter.h"

#include "platform/NativeFiles.h"

#include <QFileDevice>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vernoa {

namespace {

// About a megabyte a band: few calls into the system, and the band stays in the cache.
constexpr qsizetype kBandBytes = 1 << 20;

template <typename T> void put(char*& at, T value)
{
    qToLittleEndian(value, at);
    at += sizeof(T);
}

} // namespace

qsizetype BmpWriter::stride(int width)
{
    return (qsizetype(width) * 3 + 3) & ~qsizetype(3);
}

QByteArray BmpWriter::header(QSize size, int dotsPerMeterX, int dotsPerMeterY)
{
    const qsizetype pixels = stride(size.width()) * size.height();
    QByteArray bytes(kHeaderBytes, '\0');
    char* at = bytes.data();
    *at++ = 'B';
    *at++ = 'M';
    put<quint32>(at, quint32(kHeaderBytes + pixels));
    put<quint32>(at, 0); // reserved
    put<quint32>(at, quint32(kHeaderBytes));
    put<quint32>(at, 40); // the information header's own size
    put<qint32>(at, size.width());
    put<qint32>(at, size.height()); // positive: the bottom row first
    put<quint16>(at, 1);            // planes
    put<quint16>(at, 24);           // bits per pixel
    put<quint32>(at, 0);            // no compression
    put<quint32>(at, quint32(pixels));
    put<qint32>(at, dotsPerMeterX);
    put<qint32>(at, dotsPerMeterY);
    put<quint32>(at, 0); // colours used
    put<quint32>(at, 0); // important colours
    return bytes;
}

void BmpWriter::convertRow(const uchar* rgb32, int width, char* out)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A 32-bit pixel lies in memory as blue, green, red, unused: each is copied whole, the
    // next one overwriting the unused byte; the last one without it, so nothing is written past
    // the row.
    if (width > 0) {
        for (int x = 0; x < width - 1; ++x, out += 3)
            std::memcpy(out, rgb32 + std::ptrdiff_t(x) * 4, 4);
        std::memcpy(out, rgb32 + std::ptrdiff_t(width - 1) * 4, 3);
    }
#else
    const auto* in = reinterpret_cast<const QRgb*>(rgb32);
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = in[x];
        out[0] = char(qBlue(pixel));
        out[1] = char(qGreen(pixel));
        out[2] = char(qRed(pixel));
        out += 3;
    }
#endif
}

bool BmpWriter::write(const QImage& image, QIODevice& device, const RowTap& tap)
{
    const QImage source = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    const QByteArray head = header(source.size(), source.dotsPerMeterX(), source.dotsPerMeterY());
    if (device.write(head) != head.size())
        return false;
    // A file's bands go to disk as they are written, not all at its sync.
    auto* file = qobject_cast<QFileDevice*>(&device);
    qint64 at = head.size();
    const qsizetype rowBytes = stride(width);
    const qsizetype pixelBytes = qsizetype(width) * 3;
    const int bandRows = int(std::clamp<qsizetype>(kBandBytes / std::max<qsizetype>(rowBytes, 1), 1,
                                                   std::max(height, 1)));
    // Zeroed once: the padding at each row's end stays zero.
    std::vector<char> band(std::size_t(rowBytes) * std::size_t(bandRows), '\0');
    for (int y = height - 1; y >= 0;) {
        const int rows = std::min(bandRows, y + 1);
        for (int r = 0; r < rows; ++r, --y) {
            char* out = band.data() + std::ptrdiff_t(r) * rowBytes;
            convertRow(source.constScanLine(y), width, out);
            if (tap)
                tap(y, out, pixelBytes);
        }
        const qint64 size = qint64(rows) * rowBytes;
        if (device.write(band.data(), size) != size)
            return false;
        if (file)
            NativeFiles::startWriteback(*file, at, size);
        at += size;
    }
    return true;
}

} // namespace vernoa
