#include "PictureLoader.h"

#include "PictureFileCheck.h"
#include "platform/NativeFiles.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QLoggingCategory>
#include <QRectF>
#include <QTransform>

namespace vernoa {

Q_LOGGING_CATEGORY(lcPicture, "vernoa.wallpaper.picture", QtWarningMsg)

// The picture file as the image reader sees it, unbuffered, so that every read the decoder makes
// arrives here as it was asked. A JPEG decoder that asks for more after the last byte was
// delivered is decoding a file that ends too early: Qt's JPEG reader then fills the rest with
// grey and reports success. (Qt's GIF reader reads to the end of any file while it looks for the
// size, so GIF files are checked by their structure instead.)
class WatchedFile : public QIODevice
{
public:
    explicit WatchedFile(const QString& path) : m_path(path) {}

    bool open(OpenMode mode) override
    {
        if (!NativeFiles::openForReading(m_file, m_path))
            return false;
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    void close() override
    {
        m_file.close();
        QIODevice::close();
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file.seek(pos); }

    bool ranOut() const { return m_ranOut; }
    // What Qt said when the file itself could not be opened; empty when it said nothing (a
    // folder or a FIFO is refused before Qt is asked).
    QString fileError() const
    {
        return m_file.error() == QFileDevice::NoError ? QString() : m_file.errorString();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 got = m_file.read(data, maxSize);
        if (maxSize > 0 && got == 0)
            m_ranOut = true;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString m_path;
    QFile m_file;
    bool m_ranOut = false;
};

namespace {

// Maps stored pixel coordinates to upright ones, as the reader's automatic transformation turns
// the image: mirror, flip, then a quarter turn clockwise (Qt's order).
QTransform uprightTransform(QImageIOHandler::Transformations t, QSize stored)
{
    QTransform m;
    if (t & QImageIOHandler::TransformationMirror)
        m *= QTransform(-1, 0, 0, 1, stored.width(), 0);
    if (t & QImageIOHandler::TransformationFlip)
        m *= QTransform(1, 0, 0, -1, 0, stored.height());
    if (t & QImageIOHandler::TransformationRotate90)
        m *= QTransform(0, 1, -1, 0, stored.height(), 0);
    return m;
}

// The format the first bytes of the file at `path` announce, for the formats pictures of a
// wallpaper folder come in; empty for any other. The reader is told it: left to decide by
// itself, it asks every image plugin installed whether it can read the file, and each one
// asked stays loaded, with its libraries, for the rest of the program's run. (A file that is
// not what it announces is then refused by that format's reader, as it would be by every one.)
QByteArray formatOf(const QString& path)
{
    QFile file;
    if (!NativeFiles::openForReading(file, path))
        return {};
    const QByteArray start = file.read(8);
    if (start.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (start.startsWith("GIF87a") || start.startsWith("GIF89a"))
        return "gif";
    if (start.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (start.startsWith("BM"))
        return "bmp";
    return {};
}

} // namespace

SourcePicture SourcePicture::whole(const QImage& image)
{
    return {image, image.size(), QRect(QPoint(0, 0), image.size())};
}

PictureLoader::PictureLoader(const QString& path) : m_path(path)
{
    readHeader();
}

PictureLoader::~PictureLoader() = default;

void PictureLoader::readHeader()
{
    // By the name the file really has, which need not be one Qt can open (see NativeFiles).
    if (!NativeFiles::exists(m_path)) {
        m_problem = PictureProblem::Missing;
        return;
    }
    m_file = std::make_unique<WatchedFile>(m_path);
    if (!m_file->open(QIODevice::ReadOnly)) {
        m_problem = PictureProblem::CannotOpen;
        m_systemText = m_file->fileError();
        return;
    }
    if (m_file->size() == 0) {
        m_problem = PictureProblem::Empty;
        return;
    }
    // Given a device, the reader decides the format from the content alone, so a PNG named
    // .jpg is read as the PNG it is.
    m_reader = std::make_unique<QImageReader>(m_file.get(), formatOf(m_path));
    m_reader->setAutoTransform(true);
    if (!m_reader->canRead()) {
        m_problem = PictureProblem::NotAPicture;
        m_systemText = m_reader->errorString();
        return;
    }
    m_format = m_reader->format();
    PictureFileCheck::Verdict verdict = PictureFileCheck::Verdict::Unknown;
    if (m_format == "bmp")
        verdict = PictureFileCheck::bmp(m_path);
    else if (m_format == "gif")
        verdict = PictureFileCheck::gif(m_path);
    else if (m_format == "jpeg")
        verdict = PictureFileCheck::jpeg(m_path, allocationLimitBytes());
    if (verdict == PictureFileCheck::Verdict::ZeroSize) {
        m_problem = PictureProblem::ZeroSize;
        return;
    }
    if (verdict == PictureFileCheck::Verdict::Truncated) {
        m_problem = PictureProblem::Truncated;
        return;
    }
    if (verdict == PictureFileCheck::Verdict::TooLarge) {
        m_problem = PictureProblem::TooLarge;
        return;
    }
    m_storedSize = m_reader->size();
    // A BMP whose rows are stored from the top down says so by a negative height, and Qt's
    // reader reports that height as it is stored, though it decodes such a file upright.
    if (m_format == "bmp" && m_storedSize.height() < 0)
        m_storedSize.setHeight(-m_storedSize.height());
    m_transformation = static_cast<int>(m_reader->transformation());
    if (m_file->ranOut() && m_format == "jpeg") {
        m_problem = PictureProblem::Truncated; // it ends inside its own header
        return;
    }
    if (!m_storedSize.isValid()) {
        // A format that offers a size and then cannot give it has a broken header. A format
        // without a header size is decoded whole by read(), which then knows it.
        if (m_reader->supportsOption(QImageIOHandler::Size))
            m_problem = PictureProblem::Damaged;
        return;
    }
    if (m_storedSize.isEmpty())
        m_problem = PictureProblem::ZeroSize;
}

QSize PictureLoader::size() const
{
    if (!m_storedSize.isValid())
        return {};
    return (m_transformation & QImageIOHandler::TransformationRotate90) ? m_storedSize.transposed()
                                                                        : m_storedSize;
}

qint64 PictureLoader::allocationLimitBytes()
{
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024; // 0: no limit
}

bool PictureLoader::exceedsAllocationLimit(QSize size) const
{
    const qint64 limit = allocationLimitBytes();
    // Qt counts at least 32 bits a pixel, whatever the format.
    return limit > 0 && qint64(size.width()) * size.height() * 4 > limit;
}

// Whether the reader must decode the whole picture before it can cut or scale it: the formats
// whose reader cannot do either itself (BMP, GIF) are cut and scaled only after a full decode.
bool PictureLoader::mustDecodeWhole(bool cut, bool scaled) const
{
    return (cut && !m_reader->supportsOption(QImageIOHandler::ClipRect)) ||
           (scaled && !m_reader->supportsOption(QImageIOHandler::ScaledSize)) || (!cut && !scaled);
}

SourcePicture PictureLoader::read(QRect region, QSize outputSize)
{
    SourcePicture out;
    if (m_problem != PictureProblem::None || m_used || !m_reader)
        return out;
    m_used = true;

    if (!m_storedSize.isValid()) {
        // A format without a header size: the whole picture, as it comes.
        out.image = m_reader->read();
        if (out.image.isNull() || out.image.size().isEmpty()) {
            m_problem = PictureProblem::Damaged;
            m_systemText = m_reader->errorString();
            return {};
        }
        m_storedSize = out.image.size();
        m_transformation = 0;
        out.size = out.image.size();
        out.region = QRect(QPoint(0, 0), out.size);
        return out;
    }

    const QSize upright = size();
    const QRect uprightRect(QPoint(0, 0), upright);
    region = region.isEmpty() ? uprightRect : region.intersected(uprightRect);
    if (region.isEmpty())
        region = uprightRect;
    if (outputSize.isEmpty())
        outputSize = region.size();

    // The reader cuts and scales the picture as stored, before it turns it upright.
    const auto transformation = QImageIOHandler::Transformations(m_transformation);
    const QTransform toUpright = uprightTransform(transformation, m_storedSize);
    const QRect storedRegion = toUpright.inverted().mapRect(QRectF(region)).toAlignedRect();
    const bool quarterTurn = transformation & QImageIOHandler::TransformationRotate90;
    const QSize storedOutput = quarterTurn ? outputSize.transposed() : outputSize;

    const bool cut = storedRegion != QRect(QPoint(0, 0), m_storedSize);
    const bool scaled = storedOutput != storedRegion.size();
    const bool decodesWhole = mustDecodeWhole(cut, scaled);
    if (decodesWhole && exceedsAllocationLimit(m_storedSize)) {
        m_problem = PictureProblem::TooLarge;
        return {};
    }
    if (cut)
        m_reader->setClipRect(storedRegion);
    if (scaled)
        m_reader->setScaledSize(storedOutput);
    qCDebug(lcPicture) << m_path << m_format << "own" << upright << "region" << region << "at"
                       << outputSize;

    out.image = m_reader->read();
    if (m_file->ranOut() && m_format == "jpeg") {
        // The decoder wanted more than the file holds: what it made of the rest is filler.
        m_problem = PictureProblem::Truncated;
        return {};
    }
    if (out.image.isNull()) {
        m_systemText = m_reader->errorString();
        switch (m_reader->error()) {
        case QImageReader::FileNotFoundError:
            m_problem = PictureProblem::Missing;
            break;
        case QImageReader::DeviceError:
            m_problem = PictureProblem::CannotOpen;
            break;
        case QImageReader::UnsupportedFormatError:
            m_problem = PictureProblem::NotAPicture;
            break;
        default:
            m_problem = PictureProblem::Damaged;
            break;
        }
        return {};
    }
    out.size = upright;
    out.region = region;
    return out;
}

} // namespace vernoa
