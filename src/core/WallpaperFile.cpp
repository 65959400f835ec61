#include "WallpaperFile.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace vernoa {

QString saveBmpAtomically(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // 24 bits per pixel: no alpha, as every desktop reads it.
    QImageWriter writer(&file, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace vernoa
