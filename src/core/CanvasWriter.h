#pragma once

#include "platform/NativeFiles.h"
#include "platform/WallpaperSetter.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace vernoa {

class SpannedCanvasFile;

// Writes the canvases of one change into their files (CanvasFiles) as they are composed.
//
// With several monitors each canvas is written on a thread of its own while the next one is
// composed, and the last one on the composing thread: writing, not composing, is what the
// extra monitors cost. The files replaced are freed after the change, on a thread of the
// pool, not while the new ones take their names. The spanned canvas's
// file, where the desktop takes one, is made from the monitors' rows as they are written
// (SpannedCanvasFile), so the desk is never composed as one picture; only monitors that overlap
// need the composed spanned canvas, and writeSpanned() takes it then.
class CanvasWriter
{
public:
    // `files`: the change's files, each monitor's with its place on the desk; `background`
    // fills the spanned canvas where no monitor is.
    CanvasWriter(WallpaperFiles files, const QColor& background);
    // Waits for every file still being written; an unfinished spanned file is dropped.
    ~CanvasWriter();

    CanvasWriter(const CanvasWriter&) = delete;
    CanvasWriter& operator=(const CanvasWriter&) = delete;

    // Whether the spanned canvas must be composed and handed to writeSpanned().
    bool needsSpannedCanvas() const;

    // Monitor `index`'s canvas, held until its file is written.
    void writeMonitor(qsizetype index, const QImage& canvas);
    // The composed spanned canvas, where needsSpannedCanvas().
    void writeSpanned(const QImage& spanned);

    struct Failure
    {
        QString path;  // the file that could not be written
        QString error; // why; empty when every file was written
    };
    // Waits for every file. The spanned file made from the monitors' rows replaces the old one
    // only when every monitor's canvas went into it; otherwise it is dropped (a change that
    // was superseded, or whose picture could not be read). Returns the first failure, in the
    // order the canvases came, the spanned canvas last.
    Failure finish();

private:
    struct Saved
    {
        QString error; // empty when the file was written
        NativeFiles::ReplacedFile replaced;
    };
    bool lastCanvas() const;
    void start(const QString& path, bool last, std::function<Saved()> save,
               std::future<bool> rowsGiven = {});
    void releaseReplaced();

    WallpaperFiles m_files;
    QColor m_background;
    bool m_alongside = false;
    std::unique_ptr<SpannedCanvasFile> m_spanned;
    std::future<QString> m_spannedBegun; // until the first canvas comes
    QString m_spannedError;
    qsizetype m_written = 0;
    std::vector<NativeFiles::ReplacedFile> m_replaced;
    struct Writing
    {
        QString path;
        std::future<Saved> done;
        // Whether every row went to the spanned file too; not valid without one.
        std::future<bool> rowsGiven;
    };
    std::vector<Writing> m_writing;
};

} // namespace vernoa
