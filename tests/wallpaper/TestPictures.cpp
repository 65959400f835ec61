/*
 * Builds picture files byte by byte for the wallpaper tests, and checks decoded pixels against
 * expectations. Small helpers append 16- and 32-bit integers in either byte order. Two bit writers
 * collect codes into bytes until finish() flushes the last partial byte: one packs GIF's LZW codes
 * least significant bit first, the other packs JPEG scan bits most significant bit first. The GIF,
 * JPEG and BMP builders return whole files in memory, and writeFile stores them on disk.
 * coordinatePicture gives each pixel a colour that encodes where it lies, so countWhere and
 * countDifferences can report exactly which pixels of a decoded image went wrong.
 */
#include "TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vernoa::test {

namespace {

void putLe16(QByteArray& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void putLe32(QByteArray& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void putBe16(QByteArray& out, int value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// LZW codes, least significant bit first, as GIF packs them.
class LsbBitWriter
{
public:
    // Codes are ORed in above the bits still pending, and each full byte leaves from the low end.
    // Example: put(256, 9) into an empty writer emits 0x00 and keeps one bit (value 1) pending.
    void put(int code, int width)
    {
        m_acc |= static_cast<std::uint32_t>(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes += static_cast<char>(m_acc & 0xFF);
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    // A partial byte is written with its unused high bits left at zero.
    QByteArray finish()
    {
        if (m_bits > 0)
            m_bytes += static_cast<char>(m_acc & 0xFF);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    // Holds at most 7 pending bits between calls, plus one code of at most 25 bits, so 32 bits
    // suffice.
    std::uint32_t m_acc = 0;
    int m_bits = 0;
};

// JPEG entropy-coded bits, most significant bit first, with 0xFF bytes stuffed.
class MsbBitWriter
{
public:
    void put(std::uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            putBit((bits >> i) & 1u);
    }
    // Runs bit by bit only until the writer is byte-aligned, then appends whole zero bytes
    // directly. A zero byte can never be 0xFF, so these bytes need no stuffing. Any leftover bits
    // go in one at a time.
    void putZeros(std::int64_t count)
    {
        while (count > 0 && m_bits != 0) {
            putBit(0);
            --count;
        }
        m_bytes.append(QByteArray(static_cast<qsizetype>(count / 8), '\0'));
        for (std::int64_t i = 0; i < count % 8; ++i)
            putBit(0);
    }
    QByteArray finish()
    {
        while (m_bits != 0)
            putBit(1); // padding is 1 bits
        return m_bytes;
    }

private:
    // Shifts the bit in from the right. Once 8 bits are gathered, the byte is emitted, followed by
    // a 0x00 when it is 0xFF.
    void putBit(std::uint32_t bit)
    {
        m_acc = static_cast<std::uint8_t>(m_acc << 1 | bit);
        if (++m_bits == 8) {
            m_bytes += static_cast<char>(m_acc);
            if (m_acc == 0xFF)
                m_bytes += '\0';
            m_acc = 0;
            m_bits = 0;
        }
    }
    QByteArray m_bytes;
    std::uint8_t m_acc = 0;
    int m_bits = 0;
};

} // namespace

// frames must not be empty, because the size is taken from the first frame. Pixels whose position
// lies outside a frame are never read.
QByteArray gifBytes(const std::vector<QImage>& frames, int delay, QSize claimedSize)
{
    const QSize size = frames.front().size();
    const QSize claimed = claimedSize.isEmpty() ? size : claimedSize;
    QHash<QRgb, int> index;
    QList<QRgb> palette;
    // The palette is shared by all frames and built in first-seen order. Alpha is masked off, so
    // colours that differ only in alpha share one entry.
    for (const QImage& frame : frames)
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = frame.pixel(x, y) & 0xFFFFFFu;
                if (!index.contains(c)) {
                    index.insert(c, static_cast<int>(palette.size()));
                    palette.append(c);
                }
            }
    Q_ASSERT(palette.size() <= 256);

    QByteArray out("GIF89a");
    putLe16(out, claimed.width());
    putLe16(out, claimed.height());
    out += static_cast<char>(0xF7); // global table of 256 colours
    out += '\0';
    out += '\0';
    for (int i = 0; i < 256; ++i) {
        // Palette slots past the last colour used are filled with black.
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out += static_cast<char>(qRed(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qBlue(c));
    }
    // The extension block is only added for animations, so a single-frame GIF has no loop block.
    if (frames.size() > 1)
        out += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage& frame : frames) {
        out += QByteArray("\x21\xF9\x04\x04", 4); // graphic control: keep the frame
        putLe16(out, delay);
        out += QByteArray("\x00\x00", 2);
        out += '\x2C';
        putLe16(out, 0);
        putLe16(out, 0);
        // Each frame descriptor also states the claimed size, while the data below covers only the
        // real pixels.
        putLe16(out, claimed.width());
        putLe16(out, claimed.height());
        out += '\0';
        out += '\x08'; // minimum code size
        // Literal codes only, 9 bits wide; a clear code every 250 literals keeps the decoder's
        // table from growing to 10-bit codes.
        constexpr int kClear = 256;
        constexpr int kEnd = 257;
        LsbBitWriter bits;
        int sinceClear = 0;
        bits.put(kClear, 9);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                if (sinceClear == 250) {
                    bits.put(kClear, 9);
                    sinceClear = 0;
                }
                // Every colour looked up here was added to the index above, so value() never falls
                // back to its default.
                bits.put(index.value(frame.pixel(x, y) & 0xFFFFFFu), 9);
                ++sinceClear;
            }
        bits.put(kEnd, 9);
        const QByteArray data = bits.finish();
        // The compressed data is split into sub-blocks of at most 255 bytes, each with a length
        // byte in front. Example: 600 bytes go out as blocks of 255, 255 and 90, then the zero
        // byte below ends them.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, data.size() - at);
            out += static_cast<char>(n);
            out += data.mid(at, n);
        }
        out += '\0';
    }
    // Trailer byte ending the file.
    out += '\x3B';
    return out;
}

QByteArray uniformJpegBytes(int width, int height, int grey)
{
    // Quantisation 1 everywhere: a block's DC value d gives pixels of 128 + d / 8. The DC value
    // is coded as a difference to the previous block, so only the first block carries it.
    const int dc = (grey - 128) * 8;
    // category is the number of bits in |dc|. Example: grey 200 gives dc = 576, and 576 >> 10 is
    // the first shift to reach 0, so the category is 10. Grey 128 gives dc = 0 and category 0.
    int category = 0;
    while ((std::abs(dc) >> category) != 0)
        ++category;

    QByteArray out("\xFF\xD8", 2);
    out += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01');
    out += QByteArray("\xFF\xC0\x00\x0B\x08", 5);
    putBe16(out, height);
    putBe16(out, width);
    out += QByteArray("\x01\x01\x11\x00", 4);
    // DC table: category 0 is "0", the first block's category is "10".
    QByteArray dcBits(16, '\0');
    dcBits[0] = 1;
    QByteArray dcValues(1, '\0');
    // With a category of 0, the table holds the single one-bit code and no second value.
    if (category > 0) {
        dcBits[1] = 1;
        dcValues += static_cast<char>(category);
    }
    out += QByteArray("\xFF\xC4", 2);
    // The length field counts its own two bytes, the table-class byte, the 16 code counts and the
    // values.
    putBe16(out, static_cast<int>(2 + 1 + 16 + dcValues.size()));
    out += '\x00';
    out += dcBits + dcValues;
    // AC table: end-of-block is "0".
    QByteArray acBits(16, '\0');
    acBits[0] = 1;
    out += QByteArray("\xFF\xC4\x00\x14\x10", 5) + acBits + QByteArray(1, '\0');
    out += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);

    // Partial blocks at the right and bottom edges still count as whole blocks. Example: 20 × 10
    // gives 3 × 2 = 6 blocks.
    const std::int64_t blocks = std::int64_t((width + 7) / 8) * ((height + 7) / 8);
    MsbBitWriter bits;
    std::int64_t rest = blocks;
    if (category > 0) {
        // Negative values are stored as dc + 2^category − 1. Example: grey 100 gives dc = −224 in
        // category 8, stored as 31 in 8 bits.
        const std::uint32_t value =
            dc >= 0 ? std::uint32_t(dc) : std::uint32_t(dc + (1 << category) - 1);
        bits.put(0b10, 2);
        bits.put(value, category);
        // The single 0 bit is the end-of-block code, so the block has no AC coefficients.
        bits.put(0, 1);
        --rest;
    }
    // Each later block needs two 0 bits: a DC difference of category 0, then end-of-block.
    bits.putZeros(rest * 2);
    out += bits.finish();
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);          // big-endian, first directory at 8
    tiff += QByteArray("\x00\x01", 2);                         // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, 1 value
    putBe16(tiff, orientation);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    putBe16(segment, static_cast<int>(payload.size() + 2));
    segment += payload;
    QByteArray out = jpeg;
    // Offset 2 places the APP1 segment right after the first two bytes of the file, before every
    // other segment of the JPEG.
    out.insert(2, segment);
    return out;
}

QByteArray bmpBytes(int width, int height, bool withPixels)
{
    // Rows are padded to whole 4-byte words. Example: width 5 gives 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    const std::uint64_t stride = (std::uint64_t(width) * 24 + 31) / 32 * 4;
    const auto dataSize = static_cast<std::uint32_t>(stride * std::uint64_t(height));
    QByteArray out("BM");
    // Pixel data starts right after the 54 header bytes written here: 2 + 4 + 4 + 4 bytes, then
    // the 40-byte info header.
    putLe32(out, 54 + dataSize);
    putLe32(out, 0);
    putLe32(out, 54);
    putLe32(out, 40);
    putLe32(out, static_cast<std::uint32_t>(width));
    putLe32(out, static_cast<std::uint32_t>(height));
    putLe16(out, 1);
    putLe16(out, 24);
    putLe32(out, 0);
    putLe32(out, dataSize);
    putLe32(out, 2835);
    putLe32(out, 2835);
    putLe32(out, 0);
    putLe32(out, 0);
    // Without pixels, the file stops at the header while its size fields still count the data.
    if (withPixels)
        out += QByteArray(static_cast<qsizetype>(dataSize), '\x40');
    return out;
}

QByteArray bmp32Bytes(const QImage& image)
{
    const auto dataSize = static_cast<std::uint32_t>(image.width() * image.height() * 4);
    QByteArray out("BM");
    putLe32(out, 54 + dataSize);
    putLe32(out, 0);
    putLe32(out, 54);
    putLe32(out, 40);
    putLe32(out, static_cast<std::uint32_t>(image.width()));
    putLe32(out, static_cast<std::uint32_t>(image.height()));
    putLe16(out, 1);
    putLe16(out, 32);
    putLe32(out, 0);
    putLe32(out, dataSize);
    putLe32(out, 2835);
    putLe32(out, 2835);
    putLe32(out, 0);
    putLe32(out, 0);
    // Rows are written from the bottom up to match the positive height. 32-bit rows need no
    // padding.
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            out += static_cast<char>(qBlue(rgb));
            out += static_cast<char>(qGreen(rgb));
            out += static_cast<char>(qRed(rgb));
            out += '\0';
        }
    }
    return out;
}

QByteArray storedTopDown(const QByteArray& bmp)
{
    // Reads a little-endian 32-bit field at the byte offsets where bmpBytes and bmp32Bytes wrote
    // them: 10 for the data offset, 18 for width and 22 for height. Offset 28 holds the 16-bit bit
    // count.
    const auto le32 = [&](int at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<std::uint8_t>(bmp[at + i]);
        return v;
    };
    // The input is expected to be stored bottom-up with a positive height. The header is copied
    // unchanged except for the height, which is negated.
    const qsizetype offset = le32(10);
    const auto width = static_cast<std::int64_t>(le32(18));
    const auto height = static_cast<std::int32_t>(le32(22));
    const int bits = static_cast<std::uint8_t>(bmp[28]) | static_cast<std::uint8_t>(bmp[29]) << 8;
    const auto stride = static_cast<qsizetype>((width * bits + 31) / 32 * 4);
    QByteArray out = bmp.left(offset);
    QByteArray negated;
    putLe32(negated, static_cast<std::uint32_t>(-height));
    out.replace(22, 4, negated);
    // Appending the stored rows last to first turns bottom-up order into top-down order. Any bytes
    // past the last row are dropped.
    for (int row = height - 1; row >= 0; --row)
        out += bmp.mid(offset + row * stride, stride);
    return out;
}

QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not checked, so a failed encoding shows up as empty or short bytes.
    image.save(&buffer, format, quality);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QRgb coordinateColour(int x, int y)
{
    // Example: x = 300 and y = 260 give red 44 and green 4. The blue is 40 + 1 × 16 + 1 × 8 = 64.
    // Blue tops out at 40 + 7 × 16 + 8 = 160.
    return qRgb(x & 0xFF, y & 0xFF, 40 + ((x >> 8) & 7) * 16 + ((y >> 8) & 1) * 8);
}

QImage coordinatePicture(QSize size, int block)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = coordinateColour(x / block, y / block);
    }
    return image;
}

qint64 countWhere(const QImage& image, const std::function<bool(int, int, QRgb)>& wrong,
                  QString* first)
{
    // The conversion lets each scan line be read as QRgb values whatever the input format is.
    // Alpha is masked off before the test.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!wrong(x, y, line[x] & 0xFFFFFFu))
                continue;
            // Only the first failing pixel is described, and only when first is given. Counting
            // goes on either way.
            if (count++ == 0 && first)
                *first = QStringLiteral("first at %1,%2: #%3")
                             .arg(x)
                             .arg(y)
                             .arg(line[x] & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
        }
    }
    return count;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    // Alpha is not compared. A pixel counts as near only when all three colour channels are within
    // tolerance.
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

qint64 countDifferences(const QImage& image, const std::function<QRgb(int, int)>& expected,
                        int tolerance, QString* first)
{
    return countWhere(
        image, [&](int x, int y, QRgb rgb) { return !near(rgb, expected(x, y), tolerance); },
        first);
}

} // namespace vernoa::test
