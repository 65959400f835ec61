#include "SpannedCanvasFile.h"

#include "BmpWriter.h"

#include <QImage>
#include <QMutexLocker>
#include <QRegion>

#include <vector>

namespace vernoa {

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
    // The dots per metre a new picture has, as the composed canvas would be written with.
    const QImage like(1, 1, QImage::Format_RGB32);
    const QByteArray head =
        BmpWriter::header(m_desk.size(), like.dotsPerMeterX(), like.dotsPerMeterY());
    const qint64 size =
        BmpWriter::kHeaderBytes + qint64(BmpWriter::stride(m_desk.width())) * m_desk.height();
    // The whole file's length at once: what no row is written over (the padding at the end of
    // each row) reads as zero, as in any BMP this program writes.
    if (!m_file.resize(size) || !writeAt(0, head.constData(), head.size()))
        return m_file.errorString();

    // The background colour where no monitor is, as the composed canvas has it.
    QRegion gaps(m_desk);
    for (const QRect& monitor : m_monitors)
        gaps -= monitor;
    const QRgb colour = (m_background.isValid() ? m_background : QColor(Qt::black)).rgb();
    std::vector<QRgb> pixels;
    std::vector<char> row;
    for (const QRect& gap : gaps) {
        pixels.assign(std::size_t(gap.width()), colour);
        row.resize(std::size_t(gap.width()) * 3);
        BmpWriter::convertRow(reinterpret_cast<const uchar*>(pixels.data()), gap.width(),
                              row.data());
        for (int y = gap.top(); y <= gap.bottom(); ++y) {
            if (!writeAt(offsetOf(QPoint(gap.left(), y)), row.data(), qint64(row.size())))
                return m_file.errorString();
        }
    }
    return {};
}

bool SpannedCanvasFile::writeAt(qint64 offset, const char* bytes, qint64 size)
{
    return m_file.seek(offset) && m_file.write(bytes, size) == size;
}

void SpannedCanvasFile::putRow(qsizetype index, int y, const char* bytes, qsizetype size)
{
    const QRect& monitor = m_monitors[index];
    const qint64 offset = offsetOf(monitor.topLeft() + QPoint(0, y));
    QMutexLocker lock(&m_mutex);
    if (!m_error.isEmpty())
        return;
    if (!writeAt(offset, bytes, size))
        m_error = m_file.errorString();
}

QString SpannedCanvasFile::commit()
{
    QMutexLocker lock(&m_mutex);
    if (!m_error.isEmpty())
        return m_error;
    m_begun = false;
    if (!m_file.commit())
        return m_file.errorString();
    return {};
}

} // namespace vernoa
