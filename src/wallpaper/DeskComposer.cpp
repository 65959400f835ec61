#include "DeskComposer.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace vernoa {

namespace {

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// A canvas of `size` ready for `mode`: the layouts that fill their background do so themselves,
// the others draw over the cleared canvas.
QImage blankCanvas(RenderMode mode, QSize size, const QColor& background)
{
    if (mode == RenderMode::Centre || mode == RenderMode::Fit)
        return QImage(size, QImage::Format_RGB32);
    return CanvasComposer::filledImage(size, background);
}

// The spanned canvas with the background colour where no monitor is; the monitors' areas are
// left for their canvases (the whole desk filled first would cost a screen's worth of writes).
QImage deskCanvas(QRect desk, const QList<QRect>& monitors, const QColor& background)
{
    QImage canvas(desk.size(), QImage::Format_RGB32);
    QRegion gaps(QRect(QPoint(0, 0), desk.size()));
    for (const QRect& monitor : monitors)
        gaps -= monitor.translated(-desk.topLeft());
    if (!gaps.isEmpty()) {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& gap : gaps)
            painter.fillRect(gap, background.isValid() ? background : QColor(Qt::black));
    }
    return canvas;
}

// Half the size, each pixel the mean of the four it stands for: what area-averaging gives for a
// shrink to half, at a fraction of the cost of the general smooth scaling.
QImage halved(const QImage& image)
{
    const QImage source = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    QImage half(source.width() / 2, source.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y) {
        const auto* top = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y));
        const auto* bottom = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y + 1));
        auto* out = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            const QRgb a = top[2 * x];
            const QRgb b = top[2 * x + 1];
            const QRgb c = bottom[2 * x];
            const QRgb d = bottom[2 * x + 1];
            out[x] = qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                          (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                          (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4);
        }
    }
    return half;
}

// The picture as a monitor that shrinks it to `drawn` needs it: the decode made for the largest
// monitor halved while it stays at least twice the drawing's size, so a small monitor beside a
// large one is not scaled down from the large one's pixels in one costly step.
SourcePicture shrunkFor(const SourcePicture& picture, QSize drawn)
{
    if (drawn.isEmpty() || picture.region.isEmpty())
        return picture;
    // The part of the drawing the decoded image covers.
    const QSize covered(
        int(qint64(drawn.width()) * picture.region.width() / picture.size.width()),
        int(qint64(drawn.height()) * picture.region.height() / picture.size.height()));
    SourcePicture out = picture;
    while (out.image.width() >= 2 * covered.width() && out.image.height() >= 2 * covered.height() &&
           out.image.width() >= 2 && out.image.height() >= 2)
        out.image = halved(out.image);
    return out;
}

// The canvas on the spanned canvas at `place` (desk coordinates less the desk's corner), scaled
// to it pixel by pixel where the sizes differ: a monitor whose part is twice its size shows each
// pixel as a block of four, which the desktop's reduction turns back into the pixel.
void paintInto(QImage& spanned, const QImage& canvas, const QRect& place)
{
    if (spanned.isNull() || canvas.isNull())
        return;
    QPainter painter(&spanned);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (place.size() == canvas.size())
        painter.drawImage(place.topLeft(), canvas);
    else
        painter.drawImage(place, canvas);
}

} // namespace

QRect DeskComposer::deskRect(const QList<QRect>& monitors)
{
    QRect desk;
    for (const QRect& monitor : monitors)
        desk |= monitor;
    return desk;
}

std::optional<CanvasComposer::DecodeRequest>
DeskComposer::sharedDecodeRequest(const QList<CanvasComposer::DecodeRequest>& requests,
                                  QSize picture)
{
    if (requests.isEmpty())
        return std::nullopt;
    const QRect whole(QPoint(0, 0), picture);
    QRect region;
    QSize largest(0, 0);
    qint64 separately = 0;
    bool allWhole = true;
    for (const CanvasComposer::DecodeRequest& request : requests) {
        region |= request.region;
        largest = largest.expandedTo(request.outputSize);
        separately += pixelsOf(request.outputSize);
        allWhole = allWhole && request.region == whole;
    }
    CanvasComposer::DecodeRequest shared;
    if (allWhole) {
        // Fitted or stretched everywhere: the largest drawing, each monitor shrinks from it; a
        // monitor that enlarges the picture enlarges it from its own pixels.
        shared = {whole, largest.boundedTo(picture)};
    } else {
        // A part shown unscaled somewhere (centre, tile): the picture's own pixels.
        shared = {region, region.size()};
    }
    if (requests.size() > 1 && pixelsOf(shared.outputSize) > separately)
        return std::nullopt;
    return shared;
}

DeskComposition DeskComposer::compose(const QString& picturePath, const LayoutChoice& choice,
                                      const QList<QRect>& monitors, const QColor& background,
                                      const CanvasSink& sink, Spanned spanned,
                                      const QList<QRect>& spannedPlaces) const
{
    DeskComposition out;
    const bool anyEmpty = std::any_of(monitors.begin(), monitors.end(),
                                      [](const QRect& monitor) { return monitor.isEmpty(); });
    if (monitors.isEmpty() || anyEmpty) {
        out.error.noScreenSize = true;
        return out;
    }
    if (monitors.size() == 1) {
        Composition c =
            m_composer.compose(picturePath, choice, monitors.first().size(), background);
        out.preview = std::move(c.preview);
        out.mode = c.mode;
        out.pictureSize = c.pictureSize;
        out.error = std::move(c.error);
        if (out.ok())
            sink(0, c.canvas);
        return out;
    }

    const QList<QRect> places = spannedPlaces.size() == monitors.size() ? spannedPlaces : monitors;
    const QRect desk = deskRect(places);
    const auto fail = [&](PictureProblem problem, const QString& systemText) {
        out.mode = RenderMode::None;
        out.error = {false, problem, picturePath, systemText};
        out.preview = CanvasComposer::filledImage(m_composer.previewFrame().drawing, background);
        return out;
    };

    auto loader = std::make_unique<PictureLoader>(picturePath);
    out.pictureSize = loader->size();
    SourcePicture shared;
    if (loader->problem() == PictureProblem::None && !out.pictureSize.isValid()) {
        // A format whose header holds no size: decoded whole, for every monitor.
        shared = loader->read();
        out.pictureSize = shared.size;
    }
    if (loader->problem() != PictureProblem::None)
        return fail(loader->problem(), loader->systemText());

    std::vector<RenderMode> modes;
    QList<CanvasComposer::DecodeRequest> requests;
    for (const QRect& monitor : monitors) {
        modes.push_back(chooseRenderMode(choice, out.pictureSize, monitor.size()));
        if (modes.back() != RenderMode::None)
            requests << CanvasComposer::decodeRequest(modes.back(), out.pictureSize,
                                                      monitor.size());
    }
    out.mode = modes.front();

    // One decode for all, unless decoding for each monitor needs fewer pixels; then one per
    // distinct request, from a fresh reader each. All before the first canvas: a picture that
    // fails to decode gives no monitor a canvas.
    std::vector<CanvasComposer::DecodeRequest> done;
    std::vector<SourcePicture> pictures;
    std::vector<int> pictureOf(std::size_t(monitors.size()), -1);
    if (!shared.image.isNull()) {
        pictures.push_back(std::move(shared));
        std::fill(pictureOf.begin(), pictureOf.end(), 0);
    } else if (!requests.isEmpty()) {
        const std::optional<CanvasComposer::DecodeRequest> together =
            sharedDecodeRequest(requests, out.pictureSize);
        for (qsizetype i = 0; i < monitors.size(); ++i) {
            const RenderMode mode = modes[std::size_t(i)];
            if (mode == RenderMode::None)
                continue;
            const CanvasComposer::DecodeRequest request =
                together ? *together
                         : CanvasComposer::decodeRequest(mode, out.pictureSize, monitors[i].size());
            const auto same = std::find_if(done.begin(), done.end(), [&](const auto& d) {
                return d.region == request.region && d.outputSize == request.outputSize;
            });
            if (same != done.end()) {
                pictureOf[std::size_t(i)] = int(same - done.begin());
                continue;
            }
            if (!loader)
                loader = std::make_unique<PictureLoader>(picturePath);
            pictures.push_back(loader->read(request.region, request.outputSize));
            const PictureProblem problem = loader->problem();
            const QString systemText = loader->systemText();
            loader.reset();
            if (problem != PictureProblem::None)
                return fail(problem, systemText);
            done.push_back(request);
            pictureOf[std::size_t(i)] = int(pictures.size() - 1);
        }
    }
    loader.reset();

    // The primary's canvas first: the largest file, as a rule, is then written while the
    // other monitors are drawn. On the spanned canvas it is drawn last: where monitors
    // overlap, it is the primary's picture that shows (and among the others, the one earlier
    // in the list).
    if (spanned == Spanned::Composed)
        out.spanned = deskCanvas(desk, places, background);
    QImage primary;
    for (qsizetype n = 0; n < monitors.size(); ++n) {
        const qsizetype i = n == 0 ? 0 : monitors.size() - n;
        const QRect& monitor = monitors[i];
        const RenderMode mode = modes[std::size_t(i)];
        Composition c;
        c.canvas = blankCanvas(mode, monitor.size(), background);
        if (mode != RenderMode::None) {
            const SourcePicture& picture = pictures[std::size_t(pictureOf[std::size_t(i)])];
            if (i == 0) {
                m_composer.renderLayout(mode, picture, background, c);
            } else if (mode == RenderMode::Fit || mode == RenderMode::Stretch) {
                const QSize drawn = mode == RenderMode::Fit
                                        ? fitRect(out.pictureSize, monitor.size()).size()
                                        : monitor.size();
                CanvasComposer::renderCanvas(mode, shrunkFor(picture, drawn), background, c.canvas);
            } else {
                CanvasComposer::renderCanvas(mode, picture, background, c.canvas);
            }
        }
        if (i == 0) {
            out.preview = std::move(c.preview);
            if (!out.spanned.isNull())
                primary = c.canvas;
        } else {
            paintInto(out.spanned, c.canvas, places[i].translated(-desk.topLeft()));
        }
        sink(i, c.canvas);
    }
    paintInto(out.spanned, primary, places.first().translated(-desk.topLeft()));
    return out;
}

} // namespace vernoa
