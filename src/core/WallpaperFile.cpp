#include "WallpaperFile.h"

#include "platform/NativeFiles.h"

#include <QImage>
#include <QSaveFile>

namespace vernoa {

QString saveBmpAtomically(const QImage& image, const QString& path, const BmpWriter::RowTap& tap,
                          FolderSync sync, NativeFiles::ReplacedFile* replaced)
{
    QSaveFile file(path);
    // The writer hands over a band of rows at a time: a buffer of the file's own would only
    // copy them once more.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // 24 bits per pixel, as every desktop reads it, made from a 32-bit picture band by band, so
    // the canvas is written as it is, without a screen-sized copy.
    if (!BmpWriter::write(image, file, tap)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (replaced)
        *replaced = NativeFiles::ReplacedFile(path);
    if (!file.commit())
        return file.errorString();
    if (sync == FolderSync::Now)
        NativeFiles::syncFolderOf(path);
    return {};
}

} // namespace vernoa
