#pragma once

#include "BmpWriter.h"
#include "platform/NativeFiles.h"

#include <QString>

class QImage;

namespace vernoa {

// When the folder's new entry for the file is made to last on disk: at once, or by the caller,
// once for all the files it writes there (NativeFiles::syncFolderOf).
enum class FolderSync
{
    Now,
    ByCaller,
};

// Writes a picture as a 24-bit BMP, atomically: a temporary file in the same folder renamed
// over the old one, so the file is never half written and gets a new inode (desktops that
// watch the file reload it). Each row goes to `tap` too, as it is written (BmpWriter).
// Returns an empty text on success, else what went wrong. With `replaced`, the old file is held
// there, to be freed when the caller releases it rather than during the rename.
QString saveBmpAtomically(const QImage& image, const QString& path,
                          const BmpWriter::RowTap& tap = {}, FolderSync sync = FolderSync::Now,
                          NativeFiles::ReplacedFile* replaced = nullptr);

} // namespace vernoa
