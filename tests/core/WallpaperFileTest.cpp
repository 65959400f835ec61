/*
 * Checks saveBmpAtomically: pictures in several formats are written as 24-bit BMPs with the same
 * pixels, an empty string means success, and a folder that cannot take the file gives a message
 * and leaves no file.
 */
#include "core/WallpaperFile.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace vernoa;

TEST(WallpaperFile, EveryPictureIsWrittenAsA24BitBmpWithItsPixels)
{
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_RGB888, QImage::Format_Indexed8};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        // An odd width, so each row of three-byte pixels needs padding to four bytes.
        QImage picture(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                picture.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
        // The expected pixels are read from the converted picture, so any colour change made by
        // the conversion (as with Format_Indexed8) counts as the truth.
        picture = picture.convertToFormat(format);
        QTemporaryDir dir;
        const QString path = dir.filePath("WallPaper.bmp");
        ASSERT_EQ(saveBmpAtomically(picture, path), QString());

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GE(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), "BM");
        // Offset 28 is the bits-per-pixel field of a standard BMP: 14 bytes of file header plus 14
        // bytes into the info header.
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24); // bits per pixel
        // A row of 5 pixels at 3 bytes each takes 15 bytes, padded to 16; three rows make 48 bytes
        // after the 54-byte header.
        EXPECT_EQ(bytes.size(), 54 + 3 * 16);                              // 15 bytes + 1 padding
        const QImage back(path);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(back.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
    }
}

TEST(WallpaperFile, AFolderThatCannotTakeTheFileSaysSoAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/WallPaper.bmp");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_FALSE(saveBmpAtomically(picture, path).isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
