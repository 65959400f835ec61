#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QImageReader;

namespace vernoa {

class WatchedFile;

// Why a picture could not be composed.
enum class PictureProblem
{
    None,
    Missing,     // the file is gone
    CannotOpen,  // no permission, or not a file
    Empty,       // 0 bytes
    NotAPicture, // no reader knows the content (a text file named .jpg, …)
    Damaged,     // the reader refused the data
    Truncated,   // the file ends before the picture does
    ZeroSize,    // the header gives no width or no height
    TooLarge,    // more pixels than can be decoded in this format
};

// A decoded picture as composition uses it: `image` shows the part `region` of the whole upright
// picture, whose own size W0 × H0 is `size`, scaled to image.size(). Every layout computes with
// `size`, so a picture decoded at a reduced size or cut to its visible part lands exactly where
// the whole picture would.
struct SourcePicture
{
    QImage image;
    QSize size;
    QRect region;

    // An image that is the whole picture at its own size.
    static SourcePicture whole(const QImage& image);
};

// Reads one picture file with Qt's image readers, upright (EXIF orientation applied), the first
// frame of an animation, and only the part and scale a layout needs: a JPEG is cut and shrunk by
// the decoder itself, so even a 20000 × 20000 photo decodes within Qt's allocation limit.
// Nothing is kept after read(): the loader holds the open file and the header only.
class PictureLoader
{
public:
    // Opens the file and reads its header; problem() tells whether that went well.
    explicit PictureLoader(const QString& path);
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    PictureProblem problem() const { return m_problem; }
    // Qt's own words about the problem (the file's or the image reader's error), where it gave
    // any; for logs: the user's message is made from problem() (texts::pictureProblem).
    QString systemText() const { return m_systemText; }
    // W0 × H0: the picture's own size, upright. Invalid when the header could not be read.
    QSize size() const;
    // The format found in the content ("jpeg", "bmp", "gif", "png", …), whatever the suffix.
    QByteArray format() const { return m_format; }

    // Decodes `region` of the upright picture (empty: all of it) at `outputSize` (empty: the
    // region's own size). Decoding once per loader; on failure problem() says why and the
    // result's image is null.
    SourcePicture read(QRect region = {}, QSize outputSize = {});

private:
    void readHeader();
    bool mustDecodeWhole(bool cut, bool scaled) const;
    bool exceedsAllocationLimit(QSize size) const;
    static qint64 allocationLimitBytes();

    QString m_path;
    std::unique_ptr<WatchedFile> m_file;
    std::unique_ptr<QImageReader> m_reader; // declared after m_file: destroyed before it
    PictureProblem m_problem = PictureProblem::None;
    QString m_systemText;
    QByteArray m_format;
    QSize m_storedSize; // as stored in the file, before the orientation
    int m_transformation = 0;
    bool m_used = false;
};

} // namespace vernoa
