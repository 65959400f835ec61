#include "PictureFileCheck.h"

#include "platform/NativeFiles.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>

namespace vernoa {

namespace {

std::uint32_t le32(const QByteArray& b, int at)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

std::uint16_t le16(const QByteArray& b, int at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// Skips `count` bytes; false when the file ends first.
bool skip(QFile& file, qint64 count)
{
    const qint64 to = file.pos() + count;
    return to <= file.size() && file.seek(to);
}

// GIF data sub-blocks: a length byte and that many bytes, up to a length of 0.
bool skipSubBlocks(QFile& file)
{
    for (;;) {
        char length = 0;
        if (!file.getChar(&length))
            return false;
        if (length == 0)
            return true;
        if (!skip(file, static_cast<std::uint8_t>(length)))
            return false;
    }
}

} // namespace

PictureFileCheck::Verdict PictureFileCheck::bmp(const QString& path)
{
    QFile file;
    if (!NativeFiles::openForReading(file, path))
        return Verdict::Unknown;
    const QByteArray head = file.read(38);
    if (head.size() < 26 || !head.startsWith("BM"))
        return Verdict::Unknown;
    const qint64 dataOffset = le32(head, 10);
    const std::uint32_t headerSize = le32(head, 14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    if (headerSize == 12) { // OS/2 core header
        width = le16(head, 18);
        height = le16(head, 20);
        bitsPerPixel = le16(head, 24);
    } else if (headerSize >= 40 && head.size() >= 38) {
        width = static_cast<std::int32_t>(le32(head, 18));
        height = static_cast<std::int32_t>(le32(head, 22));
        bitsPerPixel = le16(head, 28);
        compression = le32(head, 30);
        imageSize = le32(head, 34);
    } else {
        return Verdict::Unknown;
    }
    if (width == 0 || height == 0)
        return Verdict::ZeroSize;
    constexpr std::uint32_t kRgb = 0;
    constexpr std::uint32_t kBitFields = 3;
    qint64 needed = imageSize; // run-length data: the header says how much there is
    if (compression == kRgb || compression == kBitFields) {
        const qint64 lineBytes = (qAbs(width) * bitsPerPixel + 31) / 32 * 4;
        // Rows a file could never hold (the header's fields reach 2^31 × 2^31 × 65535 bits,
        // beyond 64 bits) are no reason to compute their size.
        if (lineBytes > 0 && qAbs(height) > file.size() / lineBytes + 1)
            return Verdict::Truncated;
        needed = lineBytes * qAbs(height);
    }
    return file.size() < dataOffset + needed ? Verdict::Truncated : Verdict::Complete;
}

PictureFileCheck::Verdict PictureFileCheck::gif(const QString& path)
{
    QFile file;
    if (!NativeFiles::openForReading(file, path))
        return Verdict::Unknown;
    const QByteArray head = file.read(13);
    if (!head.startsWith("GIF"))
        return Verdict::Unknown;
    if (head.size() < 13)
        return Verdict::Truncated;
    const auto screenFlags = static_cast<std::uint8_t>(head[10]);
    if ((screenFlags & 0x80) && !skip(file, 3 << ((screenFlags & 7) + 1)))
        return Verdict::Truncated;
    for (;;) {
        char block = 0;
        if (!file.getChar(&block))
            return Verdict::Truncated;
        switch (static_cast<std::uint8_t>(block)) {
        case 0x21: // extension: a label, then sub-blocks
            if (!skip(file, 1) || !skipSubBlocks(file))
                return Verdict::Truncated;
            break;
        case 0x2C: { // the first frame: descriptor, colour table, code size, data
            const QByteArray descriptor = file.read(9);
            if (descriptor.size() < 9)
                return Verdict::Truncated;
            const auto flags = static_cast<std::uint8_t>(descriptor[8]);
            if ((flags & 0x80) && !skip(file, 3 << ((flags & 7) + 1)))
                return Verdict::Truncated;
            if (!skip(file, 1) || !skipSubBlocks(file))
                return Verdict::Truncated;
            return Verdict::Complete;
        }
        case 0x3B: // the end, and no frame: Qt's reader says what that is
        default:
            return Verdict::Unknown;
        }
    }
}

PictureFileCheck::Verdict PictureFileCheck::jpeg(const QString& path, qint64 limitBytes)
{
    QFile file;
    if (!NativeFiles::openForReading(file, path) || file.read(2) != QByteArray("\xFF\xD8", 2))
        return Verdict::Unknown;
    // Marker segments up to the frame header: FF, a marker, a 16-bit length that counts itself.
    for (;;) {
        const QByteArray marker = file.read(4);
        if (marker.size() < 4)
            return Verdict::Unknown; // let the decoder say what is wrong
        if (static_cast<std::uint8_t>(marker[0]) != 0xFF)
            return Verdict::Unknown;
        const auto code = static_cast<std::uint8_t>(marker[1]);
        const int length =
            static_cast<std::uint8_t>(marker[2]) << 8 | static_cast<std::uint8_t>(marker[3]);
        const bool frame =
            code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            const QByteArray header = file.read(length - 2);
            if (header.size() < 6)
                return Verdict::Unknown;
            const qint64 height =
                static_cast<std::uint8_t>(header[1]) << 8 | static_cast<std::uint8_t>(header[2]);
            const qint64 width =
                static_cast<std::uint8_t>(header[3]) << 8 | static_cast<std::uint8_t>(header[4]);
            const bool progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
            if (progressive && limitBytes > 0 && width * height * 3 > limitBytes)
                return Verdict::TooLarge;
            // Huffman-coded DCT pictures spend at least one bit on every MCU (a block's DC
            // code is never shorter), so data shorter than that cannot hold the picture its
            // header claims. The decoder would make up the rest in grey, row after row, for
            // seconds when the claim is 65500 × 65500.
            const bool huffman = code == 0xC0 || code == 0xC1 || code == 0xC2;
            const int components = static_cast<std::uint8_t>(header[5]);
            if (huffman && components > 0 && header.size() >= 6 + 3 * components) {
                int maxH = 1;
                int maxV = 1;
                for (int c = 0; c < components; ++c) {
                    const auto sampling = static_cast<std::uint8_t>(header[6 + 3 * c + 1]);
                    maxH = std::max(maxH, sampling >> 4);
                    maxV = std::max(maxV, sampling & 0x0F);
                }
                const qint64 mcus =
                    ((width + 8 * maxH - 1) / (8 * maxH)) * ((height + 8 * maxV - 1) / (8 * maxV));
                const qint64 dataBytes = file.size() - file.pos();
                if (dataBytes * 8 < mcus)
                    return Verdict::Truncated;
            }
            return Verdict::Complete;
        }
        if (length < 2 || !skip(file, length - 2))
            return Verdict::Unknown;
    }
}

} // namespace vernoa
