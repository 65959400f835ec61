#pragma once

#include "CanvasComposer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace vernoa {

// What composing one picture for every monitor gives back besides the canvases, which go to
// the sink one by one.
//
// preview     the primary monitor's preview, as Composition::preview.
// mode        the primary monitor's drawing (None when its layout draws nothing).
// pictureSize the picture's own upright size.
// spanned     with several monitors: one canvas over the desk's bounding box, each monitor's
//             area holding that monitor's canvas and the rest the background colour. Null with
//             one monitor, when it was not asked for, and when the picture could not be read.
// error       as Composition::error. No canvas is handed over then: the desktop keeps its
//             wallpaper rather than get a blank one.
struct DeskComposition
{
    QImage preview;
    RenderMode mode = RenderMode::None;
    QSize pictureSize;
    QImage spanned;
    CompositionError error;

    bool ok() const { return error.none(); }
};

// Composes the selected picture for every monitor of the desk, each canvas at that monitor's
// own size with the same layout rules (the automatic layout judges the picture against that
// monitor), the picture decoded once for all of them: at the size the most demanding monitor
// needs, and each canvas drawn from that. With one monitor it is exactly CanvasComposer's
// composition.
class DeskComposer
{
public:
    // Takes each monitor's canvas once it is drawn: `index` into the monitors given. The canvas
    // is let go after the call, so only one screen's worth of pixels is held besides the
    // spanned canvas (and, with that, the primary's until the others are on it). Called once
    // for every monitor, the primary first, when the picture could be read; never otherwise.
    using CanvasSink = std::function<void(qsizetype index, const QImage& canvas)>;

    // Whether the spanned canvas is made. Only a desktop that shows one picture over every
    // monitor needs it; skipped, it costs neither the drawing nor a desk's worth of memory.
    enum class Spanned
    {
        Composed,
        Skipped,
    };

    explicit DeskComposer(const CanvasComposer& composer) : m_composer(composer) {}

    // `monitors`: each monitor's place on the desk in physical pixels, the primary first.
    // `spannedPlaces`, where given: each monitor's part of the spanned canvas, where the desktop
    // lays that out otherwise than in physical pixels; a canvas is scaled to its part's size,
    // pixel by pixel.
    DeskComposition compose(const QString& picturePath, const LayoutChoice& choice,
                            const QList<QRect>& monitors, const QColor& background,
                            const CanvasSink& sink, Spanned spanned = Spanned::Composed,
                            const QList<QRect>& spannedPlaces = {}) const;

    // The one decode that serves every request: the union of the parts they show, at the
    // largest scale any of them draws at but never above the picture's own pixels. None when
    // decoding for each request on its own needs fewer pixels in all (a large picture centred
    // on one monitor and shrunk to fit on another).
    static std::optional<CanvasComposer::DecodeRequest>
    sharedDecodeRequest(const QList<CanvasComposer::DecodeRequest>& requests, QSize picture);

    // Every monitor's bounding box: the spanned canvas's place on the desk.
    static QRect deskRect(const QList<QRect>& monitors);

private:
    CanvasComposer m_composer;
};

} // namespace vernoa
