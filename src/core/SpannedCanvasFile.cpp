#include "SpannedCanvasFile.h"

#include "BmpWriter.h"

#include <QImage>
#include <QMutexLocker>

#include <algorithm>
#include <utility>
#include <vector>

namespace vernoa {

namespace {

// Rows given whole are sent to disk about a megabyte at a time.
constexpr qint64 kWritebackBytes = 1 << 20;

} // namespace

SpannedCanvasFile::SpannedCanvasFile(const QString& path, const QList<QRect>& monitors,
                                     const QColor& background)
    : m_path(path), m_monitors(monitors), m_background(background), m_file(path)
{
    for (const QRect& monitor : monitors)
        m_desk |= monitor;
}

SpannedCanvasFile::~SpannedCanvasFile()
{
    if (m_begun)
        m_file.cancelWriting();
}

bool SpannedCanvasFile::takes(const QList<QRect>& monitors)
{
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        for (qsizetype j = i + 1; j < monitors.size(); ++j) {
            if (monitors[i].intersects(monitors[j]))
                return false;
        }
    }
    return !monitors.isEmpty();
}

qint64 SpannedCanvasFile::offsetOf(QPoint onDesk) const
{
    // The bottom row first, as the file stores them.
    const QPoint at = onDesk - m_desk.topLeft();
    return BmpWriter::kHeaderBytes +
           qint64(m_desk.height() - 1 - at.y()) * BmpWriter::stride(m_desk.width()) +
           qint64(at.x()) * 3;
}

QString SpannedCanvasFile::begin()
{
    // commit() tells it too: a file that could not be begun is never committed.
    m_error = start();
    return m_error;
}

QString SpannedCanvasFile::start()
{
    // Unbuffered: every write goes to its own place in the file.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return m_file.errorString();
    m_begun = true;
    m_partsLeft = std::make_unique<std::atomic<int>[]>(std::size_t(m_desk.height()));
    for (const QRect& monitor : m_monitors)
        for (int y = monitor.top(); y <= monitor.bottom(); ++y)
            ++m_partsLeft[std::size_t(y - m_desk.top())];
    m_pending.assign(std::size_t(m_monitors.size()), Pending{});
    // The dots per metre a new picture has, as the composed canvas would be written with.
    const QImage like(1, 1, QImage::Format_RGB32);
    const QByteArray head =
        BmpWriter::header(m_desk.size(), like.dotsPerMeterX(), like.dotsPerMeterY());
    if (QString error = writeAt(0, head.constData(), head.size()); !error.isEmpty())
        return error;

    // Every row in the background colour, as the composed canvas has it where no monitor is,
    // the padding at each row's end zero. The monitors' rows are later written over it, into
    // pages the file already has: a row then costs no more here than in the monitor's own file.
    const qsizetype stride = BmpWriter::stride(m_desk.width());
    const QRgb colour = (m_background.isValid() ? m_background : QColor(Qt::black)).rgb();
    const std::vector<QRgb> pixels(std::size_t(m_desk.width()), colour);
    const int bandRows = int(std::clamp<qint64>(kWritebackBytes / stride, 1, m_desk.height()));
    std::vector<char> band(std::size_t(stride) * std::size_t(bandRows), '\0');
    BmpWriter::convertRow(reinterpret_cast<const uchar*>(pixels.data()), m_desk.width(),
                          band.data());
    for (int r = 1; r < bandRows; ++r)
        std::copy_n(band.data(), stride, band.data() + std::ptrdiff_t(r) * stride);
    for (int row = 0; row < m_desk.height(); row += bandRows) {
        const qint64 rows = std::min(bandRows, m_desk.height() - row);
        const QString error =
            writeAt(BmpWriter::kHeaderBytes + qint64(row) * stride, band.data(), rows * stride);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString SpannedCanvasFile::writeAt(qint64 offset, const char* bytes, qint64 size)
{
    return NativeFiles::writeAt(m_file, offset, bytes, size);
}

void SpannedCanvasFile::putRow(qsizetype index, int y, const char* bytes, qsizetype size)
{
    const QRect& monitor = m_monitors[index];
    const qint64 offset = offsetOf(monitor.topLeft() + QPoint(0, y));
    if (QString error = writeAt(offset, bytes, size); !error.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        if (m_error.isEmpty())
            m_error = std::move(error);
        return;
    }
    rowDone(index, monitor.top() + y - m_desk.top());
    if (y == 0) // the monitor's last row
        startWriteback(index);
}

void SpannedCanvasFile::rowDone(qsizetype index, int deskRow)
{
    if (--m_partsLeft[std::size_t(deskRow)] != 0)
        return;
    // Rows come from the bottom up: the next one whole is, as a rule, just above the last.
    Pending& pending = m_pending[std::size_t(index)];
    if (pending.top <= pending.bottom && deskRow != pending.top - 1)
        startWriteback(index);
    if (pending.top > pending.bottom)
        pending.bottom = deskRow;
    pending.top = deskRow;
    if (qint64(pending.bottom - pending.top + 1) * BmpWriter::stride(m_desk.width()) >=
        kWritebackBytes)
        startWriteback(index);
}

void SpannedCanvasFile::startWriteback(qsizetype index)
{
    Pending& pending = m_pending[std::size_t(index)];
    if (pending.top > pending.bottom)
        return;
    // The file holds the bottom row first: the lowest row on the desk starts the range.
    const qint64 from = offsetOf(QPoint(m_desk.left(), m_desk.top() + pending.bottom));
    const qint64 to = offsetOf(QPoint(m_desk.left(), m_desk.top() + pending.top)) +
                      BmpWriter::stride(m_desk.width());
    NativeFiles::startWriteback(m_file, from, to - from);
    pending = Pending{};
}

QString SpannedCanvasFile::commit(NativeFiles::ReplacedFile* replaced)
{
    QMutexLocker lock(&m_mutex);
    if (!m_error.isEmpty())
        return m_error;
    m_begun = false;
    if (replaced)
        *replaced = NativeFiles::ReplacedFile(m_path);
    if (!m_file.commit())
        return m_file.errorString();
    return {};
}

} // namespace vernoa
