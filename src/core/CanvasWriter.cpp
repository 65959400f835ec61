#include "CanvasWriter.h"

#include "SpannedCanvasFile.h"
#include "WallpaperFile.h"
#include "platform/NativeFiles.h"

#include <QThreadPool>

namespace vernoa {

namespace {

QList<QRect> placesOf(const WallpaperFiles& files)
{
    QList<QRect> places;
    for (const MonitorCanvas& canvas : files.monitors)
        places << canvas.placeOnSpanned();
    return places;
}

} // namespace

CanvasWriter::CanvasWriter(WallpaperFiles files, const QColor& background)
    : m_files(std::move(files)), m_background(background), m_alongside(m_files.severalMonitors())
{
    // The spanned file is begun while the picture is decoded: the whole desk's file is there,
    // background and all, before the first row of a monitor comes.
    if (m_files.severalMonitors() && !m_files.spanned.isEmpty() && !needsSpannedCanvas()) {
        m_spanned =
            std::make_unique<SpannedCanvasFile>(m_files.spanned, placesOf(m_files), m_background);
        m_spannedBegun = std::async(std::launch::async,
                                    [spanned = m_spanned.get()] { return spanned->begin(); });
    }
}

CanvasWriter::~CanvasWriter()
{
    if (m_spannedBegun.valid())
        m_spannedBegun.wait();
    for (Writing& writing : m_writing) {
        if (writing.done.valid())
            m_replaced.push_back(writing.done.get().replaced);
    }
    releaseReplaced();
}

bool CanvasWriter::needsSpannedCanvas() const
{
    if (!m_files.severalMonitors() || m_files.spanned.isEmpty())
        return false;
    // Rows go straight from a canvas to the spanned file only where they land there as they are.
    for (const MonitorCanvas& canvas : m_files.monitors) {
        if (canvas.placeOnSpanned().size() != canvas.geometry.size())
            return true;
    }
    return !SpannedCanvasFile::takes(placesOf(m_files));
}

bool CanvasWriter::lastCanvas() const
{
    return m_written == m_files.monitors.size() && !needsSpannedCanvas();
}

void CanvasWriter::start(const QString& path, bool last, std::function<Saved()> save,
                         std::future<bool> rowsGiven)
{
    // The last canvas is written here: this thread would only wait for the others.
    if (m_alongside && !last) {
        m_writing.push_back(
            {path, std::async(std::launch::async, std::move(save)), std::move(rowsGiven)});
        return;
    }
    std::promise<Saved> done;
    done.set_value(save());
    m_writing.push_back({path, done.get_future(), std::move(rowsGiven)});
}

void CanvasWriter::writeMonitor(qsizetype index, const QImage& canvas)
{
    const QString path = m_files.monitors[index].path;
    if (m_spannedBegun.valid())
        m_spannedError = m_spannedBegun.get();
    ++m_written;
    if (!m_spanned || !m_spannedError.isEmpty()) {
        start(path, lastCanvas(), [canvas, path] {
            Saved saved;
            saved.error =
                saveBmpAtomically(canvas, path, {}, FolderSync::ByCaller, &saved.replaced);
            return saved;
        });
        return;
    }
    // Told as soon as the last row is in the spanned file, before this file is made to last.
    auto rows = std::make_shared<std::promise<bool>>();
    std::future<bool> rowsGiven = rows->get_future();
    start(
        path, lastCanvas(),
        [canvas, path, spanned = m_spanned.get(), index, rows] {
            bool given = false;
            const auto tap = [&](int y, const char* bytes, qsizetype size) {
                spanned->putRow(index, y, bytes, size);
                if (y == 0) { // the top row comes last
                    given = true;
                    rows->set_value(true);
                }
            };
            Saved saved;
            saved.error =
                saveBmpAtomically(canvas, path, tap, FolderSync::ByCaller, &saved.replaced);
            if (!given)
                rows->set_value(false);
            return saved;
        },
        std::move(rowsGiven));
}

void CanvasWriter::writeSpanned(const QImage& spanned)
{
    const QString path = m_files.spanned;
    start(path, true, [spanned, path] {
        Saved saved;
        saved.error = saveBmpAtomically(spanned, path, {}, FolderSync::ByCaller, &saved.replaced);
        return saved;
    });
}

CanvasWriter::Failure CanvasWriter::finish()
{
    // The spanned file is committed on this thread as soon as every row is in, while the
    // monitors' own files are still being made to last.
    if (m_spannedBegun.valid())
        m_spannedError = m_spannedBegun.get();
    QString spannedError = m_spannedError;
    if (m_spanned && spannedError.isEmpty() && m_written == m_files.monitors.size()) {
        bool whole = true;
        for (Writing& writing : m_writing)
            whole = (writing.rowsGiven.valid() && writing.rowsGiven.get()) && whole;
        if (whole) {
            m_replaced.emplace_back();
            spannedError = m_spanned->commit(&m_replaced.back());
        }
    }
    Failure failure;
    const auto note = [&failure](const QString& path, const QString& error) {
        if (!error.isEmpty() && failure.error.isEmpty())
            failure = {path, error};
    };
    const bool wrote = !m_writing.empty();
    for (Writing& writing : m_writing) {
        Saved saved = writing.done.get();
        note(writing.path, saved.error);
        m_replaced.push_back(std::move(saved.replaced));
    }
    m_writing.clear();
    note(m_files.spanned, spannedError);
    m_spanned.reset();
    // The files' new entries in the folder made to last together, once: each sync of the
    // folder waits for the file system's journal.
    if (wrote)
        NativeFiles::syncFolderOf(m_files.primary);
    releaseReplaced();
    return failure;
}

void CanvasWriter::releaseReplaced()
{
    std::erase_if(m_replaced, [](const NativeFiles::ReplacedFile& file) { return !file.holds(); });
    if (m_replaced.empty())
        return;
    // Freeing a screen-sized file's pages and blocks takes about as long as writing it: not
    // while the desktop waits for its new wallpaper.
    auto files = std::make_shared<std::vector<NativeFiles::ReplacedFile>>(std::move(m_replaced));
    m_replaced.clear();
    QThreadPool::globalInstance()->start([files] { files->clear(); });
}

} // namespace vernoa
