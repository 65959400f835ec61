#pragma once

#include "BmpWriter.h"

#include <QString>

class QImage;

namespace vernoa {

// Writes a picture as a 24-bit BMP, atomically: a temporary file in the same folder renamed
// over the old one, so the file is never half written and gets a new inode (desktops that
// watch the file reload it). Each row goes to `tap` too, as it is written (BmpWriter).
// Returns an empty text on success, else what went wrong.
QString saveBmpAtomically(const QImage& image, const QString& path,
                          const BmpWriter::RowTap& tap = {});

} // namespace vernoa
