#pragma once

#include "platform/NativeFiles.h"

#include <QColor>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QSaveFile>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace vernoa {

// The spanned canvas's file (WallPaper-spanned.bmp) made from the monitors' canvases while
// their own files are written: each row of a monitor's canvas, converted once for its own file,
// goes to its place in this one too, so the desk is never composed as one picture, and the
// file is written while the next monitor is still being drawn. Where no monitor is, it holds
// the background colour, as the composed spanned canvas does.
//
// Only for monitors that do not overlap: where two show the same part of the desk, which one
// shows depends on the order of drawing (the primary last), and the rows come from threads
// in any order.
class SpannedCanvasFile
{
public:
    // `monitors`: each monitor's place on the desk; their bounding box is the file's picture.
    SpannedCanvasFile(const QString& path, const QList<QRect>& monitors, const QColor& background);
    // A file that was begun and not committed is dropped; the old one stays.
    ~SpannedCanvasFile();

    SpannedCanvasFile(const SpannedCanvasFile&) = delete;
    SpannedCanvasFile& operator=(const SpannedCanvasFile&) = delete;

    // Whether the monitors can be written this way: none of them overlaps another.
    static bool takes(const QList<QRect>& monitors);

    // Starts the file in a temporary name beside it: the header and the background colour
    // where no monitor is. Returns an empty text, or what went wrong.
    QString begin();
    // Row `y` of monitor `index`'s canvas, as BmpWriter hands it over: from the bottom row up,
    // each monitor's rows from one thread at a time, the monitors' from any threads at once. The
    // first failure is kept for commit().
    void putRow(qsizetype index, int y, const char* bytes, qsizetype size);
    // Every row of every monitor is in: the file replaces the old one. Returns an empty text,
    // or what went wrong, from the first row that could not be written on. The folder's new
    // entry is the caller's to make last (NativeFiles::syncFolderOf), with its other files'.
    // With `replaced`, the old file is held there (saveBmpAtomically).
    QString commit(NativeFiles::ReplacedFile* replaced = nullptr);

private:
    QString start();
    QString writeAt(qint64 offset, const char* bytes, qint64 size);
    qint64 offsetOf(QPoint onDesk) const;
    void rowDone(qsizetype index, int deskRow);
    void startWriteback(qsizetype index);

    QString m_path;
    QList<QRect> m_monitors;
    QRect m_desk;
    QColor m_background;
    QSaveFile m_file;
    QMutex m_mutex; // guards m_error
    QString m_error;
    bool m_begun = false;
    // For each row of the desk, how many monitors have yet to give their part of it: a row
    // given whole goes to disk while the others are still being written.
    std::unique_ptr<std::atomic<int>[]> m_partsLeft;
    // For each monitor, the rows of the desk it was the last to give and that are not yet on
    // their way to disk: from `top` to `bottom`, or none when top > bottom.
    struct Pending
    {
        int top = 0;
        int bottom = -1;
    };
    std::vector<Pending> m_pending;
};

} // namespace vernoa
