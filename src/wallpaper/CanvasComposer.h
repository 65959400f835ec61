#pragma once

#include "LayoutChoice.h"
#include "LayoutGeometry.h"
#include "PictureLoader.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace vernoa {

// The result of composing one picture.
//
// canvas      W1 × H1, RGB32: what becomes WallPaper.bmp. The picture in its layout; when the
//             layout draws nothing or the picture cannot be read, the background colour alone
//             (the cleared canvas). Null only when the screen size is empty. A 3840 × 2160
//             canvas holds 32 MB: once it is saved, keep the preview and let the canvas go.
// preview     the preview box's drawing area (320 × 240 by default), RGB32. Null when the layout
//             draws nothing (layout 0 or an unknown value): the window keeps the preview it
//             shows. When the picture cannot be read it is the background colour alone, so no
//             earlier picture stays on show next to the error.
// mode        the drawing performed; None when nothing was drawn (no layout, or an error).
// pictureSize W0 × H0, the picture's own upright size; invalid when the header was unreadable.
// error       none on success; otherwise why not: the screen size was empty, or the picture
//             could not be read (texts::compositionError makes the user's message of it). The
//             canvas then holds no picture: the change command should show the message and
//             keep the desktop's current wallpaper rather than install a blank one.
struct CompositionError
{
    bool noScreenSize = false;
    PictureProblem problem = PictureProblem::None;
    QString picture;    // the picture's path, named in the message
    QString systemText; // Qt's own words about the picture, for logs

    bool none() const { return !noScreenSize && problem == PictureProblem::None; }
};

struct Composition
{
    QImage canvas;
    QImage preview;
    RenderMode mode = RenderMode::None;
    QSize pictureSize;
    CompositionError error;

    bool ok() const { return error.none(); }
};

// Composes the selected picture onto a canvas of the display's size in the chosen layout, and
// draws the preview (composeSelected and renderLayout). No widgets: the window shows the result.
//
// Only what the layout shows is decoded: the visible part of a centred or tiled picture larger
// than the screen, and a fitted or stretched picture at its drawn size (a JPEG is shrunk by the
// decoder itself). Nothing but the result is kept once compose() returns.
class CanvasComposer
{
public:
    explicit CanvasComposer(PreviewFrame frame = {}) : m_frame(frame) {}

    const PreviewFrame& previewFrame() const { return m_frame; }
    void setPreviewFrame(const PreviewFrame& frame) { m_frame = frame; }

    // Loads the picture at picturePath and composes it on a `screen`-sized canvas whose
    // background, where the layout uses one, is `background` (the colour in effect).
    Composition compose(const QString& picturePath, const LayoutChoice& choice, QSize screen,
                        const QColor& background) const;

    // Draws `picture` in `mode` onto into.canvas, which must already be the screen's size, and
    // then into.preview. Centre and fit first fill the canvas with `background`; tile and
    // stretch draw over what it holds (compose() hands them a cleared one). RenderMode::None
    // draws neither.
    void renderLayout(RenderMode mode, const SourcePicture& picture, const QColor& background,
                      Composition& into) const;
    // The canvas alone, as renderLayout draws it, without the preview: the canvases of the
    // monitors other than the primary one.
    static void renderCanvas(RenderMode mode, const SourcePicture& picture,
                             const QColor& background, QImage& canvas);

    // The part of a picture a layout shows, and the size it is drawn at: what to decode.
    struct DecodeRequest
    {
        QRect region;     // in the picture's own upright pixels
        QSize outputSize; // the size `region` is drawn at
    };
    static DecodeRequest decodeRequest(RenderMode mode, QSize picture, QSize screen);

    // A screen-sized canvas (or preview) filled with one colour.
    static QImage filledImage(QSize size, const QColor& colour);

private:
    void drawPreview(RenderMode mode, const SourcePicture& picture, const QColor& background,
                     Composition& into) const;

    PreviewFrame m_frame;
};

} // namespace vernoa
