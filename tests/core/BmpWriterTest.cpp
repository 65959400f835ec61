/*
 * Tests that BmpWriter::write produces the same bytes as Qt's own BMP writer across sizes and
 * pixel formats. It also checks that the row callback receives every row once, bottom row first,
 * with exactly the bytes the file holds after its header. A device that accepts no data must make
 * write report failure. Each file row is stride(width) bytes while the callback gets width*3, so
 * stride includes padding up to a multiple of four: width 5 gives 15 bytes padded to 16.
 */
#include "core/BmpWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <vector>

using namespace vernoa;

namespace {

// Every pixel different from its neighbours, so a row or a channel out of place shows.
QImage patterned(QSize size, QImage::Format format)
{
    // Pixels are set in RGB32 and then converted, so every format case starts from the same
    // colours.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 13 + x * 3) % 256, (x ^ y) % 256));
    return image.convertToFormat(format);
}

QByteArray qtBmp(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // Qt writes 32-bit pictures as 24-bit BMPs; the others as their own depth.
    EXPECT_TRUE(writer.write(image.convertToFormat(QImage::Format_RGB32)));
    return buffer.data();
}

// The default tap is empty, so no callback runs.
QByteArray ours(const QImage& image, const BmpWriter::RowTap& tap = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(BmpWriter::write(image, buffer, tap));
    return buffer.data();
}

} // namespace

TEST(BmpWriter, TheFileIsByteForByteWhatQtsOwnWriterMakes)
{
    const struct
    {
        QSize size;
        QImage::Format format;
    } cases[] = {
        {{1, 1}, QImage::Format_RGB32},
        {{5, 3}, QImage::Format_RGB32},      // a byte of padding on each row
        {{6, 2}, QImage::Format_RGB32},      // two bytes
        {{7, 4}, QImage::Format_RGB32},      // three bytes
        {{8, 3}, QImage::Format_RGB32},      // none
        {{5, 3}, QImage::Format_ARGB32},     // converted first
        {{5, 3}, QImage::Format_RGB888},     // converted first
        {{5, 3}, QImage::Format_Indexed8},   // converted first
        {{1000, 700}, QImage::Format_RGB32}, // more than one band of rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) +
                     " format " + std::to_string(int(c.format)));
        const QImage image = patterned(c.size, c.format);
        const QByteArray expected = qtBmp(image);
        const QByteArray written = ours(image);
        ASSERT_EQ(written.size(), expected.size());
        // The header is checked on its own, so a header mismatch shows separately. The whole file
        // is then compared as one boolean, so a failure on the 1000x700 case, about two megabytes,
        // prints no arrays.
        EXPECT_EQ(written.left(BmpWriter::kHeaderBytes), expected.left(BmpWriter::kHeaderBytes));
        EXPECT_TRUE(written == expected);
    }
}

TEST(BmpWriter, EveryRowIsHandedOverOnceWithTheBytesOfTheFile)
{
    for (const QSize size : {QSize(5, 3), QSize(1000, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        std::vector<int> order;
        // The buffer starts as zeros, and the callback never writes the padding, so comparing it
        // with the file also checks that the file's padding bytes are zero.
        QByteArray handed(BmpWriter::stride(size.width()) * size.height(), '\0');
        const QByteArray file = ours(
            patterned(size, QImage::Format_RGB32), [&](int y, const char* bytes, qsizetype count) {
                ASSERT_EQ(count, qsizetype(size.width()) * 3);
                order.push_back(y);
                // Where the file keeps the row: the bottom one first.
                const qsizetype at = BmpWriter::stride(size.width()) * (size.height() - 1 - y);
                std::copy(bytes, bytes + count, handed.data() + at);
            });
        ASSERT_EQ(order.size(), std::size_t(size.height()));
        for (int i = 0; i < size.height(); ++i)
            EXPECT_EQ(order[std::size_t(i)], size.height() - 1 - i);
        EXPECT_TRUE(file.mid(BmpWriter::kHeaderBytes) == handed);
    }
}

TEST(BmpWriter, ADeviceThatTakesNothingIsAFailure)
{
    QBuffer buffer;
    // A buffer opened read-only accepts no bytes.
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(BmpWriter::write(patterned({4, 4}, QImage::Format_RGB32), buffer));
}
