#include "CanvasWriter.h"

#include "SpannedCanvasFile.h"
#include "WallpaperFile.h"
#include "platform/NativeFiles.h"

namespace vernoa {

namespace {

QList<QRect> placesOf(const WallpaperFiles& files)
{
    QList<QRect> places;
    for (const MonitorCanvas& canvas : files.monitors)
        places << canvas.geometry;
    return places;
}

} // namespace

CanvasWriter::CanvasWriter(WallpaperFiles files, const QColor& background)
    : m_files(std::move(files)), m_background(background), m_alongside(m_files.severalMonitors())
{
}

CanvasWriter::~CanvasWriter()
{
    for (Writing& writing : m_writing)
        writing.done.wait();
}

bool CanvasWriter::needsSpannedCanvas() const
{
    return m_files.severalMonitors() && !m_files.spanned.isEmpty() &&
           !SpannedCanvasFile::takes(placesOf(m_files));
}

void CanvasWriter::start(const QString& path, std::function<QString()> save,
                         std::future<bool> rowsGiven)
{
    if (m_alongside) {
        m_writing.push_back(
            {path, std::async(std::launch::async, std::move(save)), std::move(rowsGiven)});
        return;
    }
    std::promise<QString> done;
    done.set_value(save());
    m_writing.push_back({path, done.get_future(), std::move(rowsGiven)});
}

void CanvasWriter::writeMonitor(qsizetype index, const QImage& canvas)
{
    const QString path = m_files.monitors[index].path;
    const bool spansHere =
        m_files.severalMonitors() && !m_files.spanned.isEmpty() && !needsSpannedCanvas();
    if (spansHere && !m_spanned && m_spannedError.isEmpty()) {
        m_spanned =
            std::make_unique<SpannedCanvasFile>(m_files.spanned, placesOf(m_files), m_background);
        m_spannedError = m_spanned->begin();
    }
    ++m_written;
    if (!m_spanned || !m_spannedError.isEmpty()) {
        start(path,
              [canvas, path] { return saveBmpAtomically(canvas, path, {}, FolderSync::ByCaller); });
        return;
    }
    // Told as soon as the last row is in the spanned file, before this file is made to last.
    auto rows = std::make_shared<std::promise<bool>>();
    std::future<bool> rowsGiven = rows->get_future();
    start(
        path,
        [canvas, path, spanned = m_spanned.get(), index, rows] {
            bool given = false;
            const auto tap = [&](int y, const char* bytes, qsizetype size) {
                spanned->putRow(index, y, bytes, size);
                if (y == 0) { // the top row comes last
                    given = true;
                    rows->set_value(true);
                }
            };
            const QString error = saveBmpAtomically(canvas, path, tap, FolderSync::ByCaller);
            if (!given)
                rows->set_value(false);
            return error;
        },
        std::move(rowsGiven));
}

void CanvasWriter::writeSpanned(const QImage& spanned)
{
    const QString path = m_files.spanned;
    start(path,
          [spanned, path] { return saveBmpAtomically(spanned, path, {}, FolderSync::ByCaller); });
}

CanvasWriter::Failure CanvasWriter::finish()
{
    // The spanned file is committed on this thread as soon as every row is in, while the
    // monitors' own files are still being made to last.
    QString spannedError = m_spannedError;
    if (m_spanned && spannedError.isEmpty() && m_written == m_files.monitors.size()) {
        bool whole = true;
        for (Writing& writing : m_writing)
            whole = (writing.rowsGiven.valid() && writing.rowsGiven.get()) && whole;
        if (whole)
            spannedError = m_spanned->commit();
    }
    Failure failure;
    const auto note = [&failure](const QString& path, const QString& error) {
        if (!error.isEmpty() && failure.error.isEmpty())
            failure = {path, error};
    };
    const bool wrote = !m_writing.empty();
    for (Writing& writing : m_writing)
        note(writing.path, writing.done.get());
    m_writing.clear();
    note(m_files.spanned, spannedError);
    m_spanned.reset();
    // The files' new entries in the folder made to last together, once: each sync of the
    // folder waits for the file system's journal.
    if (wrote)
        NativeFiles::syncFolderOf(m_files.primary);
    return failure;
}

} // namespace vernoa
