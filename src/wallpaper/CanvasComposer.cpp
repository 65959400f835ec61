#include "CanvasComposer.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace vernoa {

namespace {

// Where `region` of a picture of `pictureSize` falls when the whole picture is drawn into
// `target`.
QRect placedRect(QSize pictureSize, QRect region, QRect target)
{
    const double scaleX = static_cast<double>(target.width()) / pictureSize.width();
    const double scaleY = static_cast<double>(target.height()) / pictureSize.height();
    const int left = roundToInt(target.x() + region.x() * scaleX);
    const int top = roundToInt(target.y() + region.y() * scaleY);
    const int right = roundToInt(target.x() + (region.x() + region.width()) * scaleX);
    const int bottom = roundToInt(target.y() + (region.y() + region.height()) * scaleY);
    return {QPoint(left, top), QSize(right - left, bottom - top)};
}

bool drawable(const QImage& image, QSize pictureSize, QRect region, QRect target)
{
    return !image.isNull() && !pictureSize.isEmpty() && !target.isEmpty() && !region.isEmpty();
}

// Draws `image` into `placed`: unscaled when the sizes agree, else with the smooth
// (area-averaging) scaling that stands in for the halftone stretch.
void drawPlaced(QPainter& painter, const QImage& image, QRect placed)
{
    if (image.isNull() || placed.isEmpty())
        return;
    if (placed.size() == image.size())
        painter.drawImage(placed.topLeft(), image);
    else
        painter.drawImage(placed.topLeft(), image.scaled(placed.size(), Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation));
}

// Draws `image`, which shows `region` of a picture of `pictureSize`, where that region falls when
// the whole picture is drawn into `target`.
void drawPicturePart(QPainter& painter, const QImage& image, QSize pictureSize, QRect region,
                     QRect target)
{
    if (!drawable(image, pictureSize, region, target))
        return;
    drawPlaced(painter, image, placedRect(pictureSize, region, target));
}

// Whether the picture, drawn into `target`, lands unscaled on every pixel of the canvas and
// lets nothing show through: then it is the canvas, with no fill and no copy of a screen's
// worth of pixels.
bool isWholeCanvas(const SourcePicture& picture, QRect target, const QImage& canvas)
{
    return picture.image.format() == QImage::Format_RGB32 &&
           picture.image.size() == canvas.size() &&
           drawable(picture.image, picture.size, picture.region, target) &&
           placedRect(picture.size, picture.region, target) == canvas.rect();
}

} // namespace

QImage CanvasComposer::filledImage(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour.isValid() ? colour : QColor(Qt::black));
    return image;
}

CanvasComposer::DecodeRequest CanvasComposer::decodeRequest(RenderMode mode, QSize picture,
                                                            QSize screen)
{
    const QRect whole(QPoint(0, 0), picture);
    switch (mode) {
    case RenderMode::Centre: {
        // The part of the picture inside the screen; a larger picture is cut on all sides.
        const QRect at = centreRect(picture, screen);
        const QRect visible =
            QRect(QPoint(0, 0), screen).translated(-at.topLeft()).intersected(whole);
        return {visible, visible.size()};
    }
    case RenderMode::Tile: {
        // Every tile starts at the picture's top left corner; only its first W1 × H1 can show.
        const QRect shown(0, 0, std::min(picture.width(), screen.width()),
                          std::min(picture.height(), screen.height()));
        return {shown, shown.size()};
    }
    case RenderMode::Fit:
        return {whole, fitRect(picture, screen).size()};
    case RenderMode::Stretch:
        return {whole, screen};
    case RenderMode::None:
        break;
    }
    return {whole, picture};
}

Composition CanvasComposer::compose(const QString& picturePath, const LayoutChoice& choice,
                                    QSize screen, const QColor& background) const
{
    Composition out;
    if (screen.isEmpty()) {
        out.error.noScreenSize = true;
        return out;
    }
    PictureLoader loader(picturePath);
    const auto fail = [&](PictureProblem problem) {
        out.mode = RenderMode::None;
        out.canvas = filledImage(screen, background);
        out.preview = filledImage(m_frame.drawing, background);
        out.error = {false, problem, picturePath, loader.systemText()};
        return out;
    };

    out.pictureSize = loader.size();
    SourcePicture source;
    if (loader.problem() == PictureProblem::None && !out.pictureSize.isValid()) {
        // A format whose header holds no size: decoded whole, the size comes from the pixels.
        source = loader.read();
        out.pictureSize = source.size;
    }
    if (loader.problem() != PictureProblem::None)
        return fail(loader.problem());

    out.mode = chooseRenderMode(choice, out.pictureSize, screen);
    if (out.mode != RenderMode::None && source.image.isNull()) {
        const DecodeRequest request = decodeRequest(out.mode, out.pictureSize, screen);
        source = loader.read(request.region, request.outputSize);
        if (loader.problem() != PictureProblem::None)
            return fail(loader.problem());
    }
    // The canvas only once the decoder has given back its own memory.
    if (out.mode == RenderMode::Centre || out.mode == RenderMode::Fit) {
        out.canvas = QImage(screen, QImage::Format_RGB32); // renderLayout fills it
    } else {
        // Cleared: the layouts that set no background draw over the cleared canvas.
        out.canvas = filledImage(screen, background);
    }
    if (out.mode == RenderMode::None)
        return out;
    renderLayout(out.mode, source, background, out);
    return out;
}

void CanvasComposer::renderLayout(RenderMode mode, const SourcePicture& picture,
                                  const QColor& background, Composition& into) const
{
    renderCanvas(mode, picture, background, into.canvas);
    if (mode != RenderMode::None)
        drawPreview(mode, picture, background, into);
}

void CanvasComposer::renderCanvas(RenderMode mode, const SourcePicture& picture,
                                  const QColor& background, QImage& canvas)
{
    const QSize screen = canvas.size();
    const QSize own = picture.size;

    switch (mode) {
    case RenderMode::Centre: {
        const QRect target = centreRect(own, screen);
        if (isWholeCanvas(picture, target, canvas)) {
            canvas = picture.image;
            break;
        }
        canvas.fill(background.isValid() ? background : QColor(Qt::black));
        QPainter painter(&canvas);
        drawPicturePart(painter, picture.image, own, picture.region, target);
        break;
    }
    case RenderMode::Tile: {
        const std::vector<int> columns = tileOrigins(own.width(), screen.width());
        const std::vector<int> rows = tileOrigins(own.height(), screen.height());
        if (columns.empty() || rows.empty() || picture.image.isNull())
            break;
        const QImage tile = picture.image.size() == picture.region.size()
                                ? picture.image
                                : picture.image.scaled(picture.region.size(), Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
        {
            QPainter painter(&canvas);
            for (const int x : columns)
                painter.drawImage(QPoint(x, 0) + picture.region.topLeft(), tile);
        }
        // Every further row of tiles repeats the first one line for line: copy those lines
        // down instead of drawing each tile again (a 1-pixel picture makes millions of tiles).
        const int band = std::min(own.height(), screen.height());
        const auto lineBytes = static_cast<std::size_t>(canvas.bytesPerLine());
        for (std::size_t r = 1; r < rows.size(); ++r) {
            for (int line = 0; line < band && rows[r] + line < screen.height(); ++line)
                std::memcpy(canvas.scanLine(rows[r] + line), canvas.constScanLine(line), lineBytes);
        }
        break;
    }
    case RenderMode::Fit: {
        const QRect target = fitRect(own, screen);
        if (isWholeCanvas(picture, target, canvas)) {
            canvas = picture.image;
            break;
        }
        canvas.fill(background.isValid() ? background : QColor(Qt::black));
        QPainter painter(&canvas);
        drawPicturePart(painter, picture.image, own, picture.region, target);
        break;
    }
    case RenderMode::Stretch: {
        const QRect target(QPoint(0, 0), screen);
        if (isWholeCanvas(picture, target, canvas)) {
            canvas = picture.image;
            break;
        }
        QPainter painter(&canvas);
        drawPicturePart(painter, picture.image, own, picture.region, target);
        break;
    }
    case RenderMode::None:
        break; // nothing drawn
    }
}

void CanvasComposer::drawPreview(RenderMode mode, const SourcePicture& picture,
                                 const QColor& background, Composition& into) const
{
    const QImage& canvas = into.canvas;
    const QSize screen = canvas.size();
    switch (mode) {
    case RenderMode::Centre: {
        // From the canvas: the rectangle the picture occupies there, scaled by the outer size.
        // Only the part inside the canvas exists to be copied, and it lands where that part of
        // the picture belongs.
        QImage preview = filledImage(m_frame.drawing, background);
        const QRect onCanvas = centreRect(picture.size, screen);
        const QRect visible = onCanvas.intersected(canvas.rect());
        if (!visible.isEmpty()) {
            QPainter painter(&preview);
            drawPlaced(painter, canvas.copy(visible),
                       previewCentrePart(picture.size, screen, m_frame.outer,
                                         visible.translated(-onCanvas.topLeft())));
        }
        into.preview = preview;
        break;
    }
    case RenderMode::Fit: {
        // From the picture itself, not from the canvas.
        QImage preview = filledImage(m_frame.drawing, background);
        QPainter painter(&preview);
        drawPicturePart(painter, picture.image, picture.size, picture.region,
                        previewFitRect(picture.size, screen, m_frame.outer));
        painter.end();
        into.preview = preview;
        break;
    }
    case RenderMode::Tile:
    case RenderMode::Stretch:
        // The whole canvas into the whole drawing area; nothing of the old preview remains.
        into.preview =
            canvas.scaled(m_frame.drawing, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        break;
    case RenderMode::None:
        break;
    }
}

} // namespace vernoa
