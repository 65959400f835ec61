#include "WallpaperFile.h"

#include "platform/NativeFiles.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace vernoa {

QString saveBmpAtomically(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // 24 bits per pixel, as every desktop reads it: Qt's writer makes those rows from a 32-bit
    // picture line by line, so the canvas is written as it is, without a screen-sized copy.
    QImageWriter writer(&file, "bmp");
    const bool opaque32 = image.format() == QImage::Format_RGB32;
    if (!writer.write(opaque32 ? image : image.convertToFormat(QImage::Format_RGB32))) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit())
        return file.errorString();
    NativeFiles::syncFolderOf(path);
    return {};
}

} // namespace vernoa
