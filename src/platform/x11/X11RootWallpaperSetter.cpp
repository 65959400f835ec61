/*
 * Sets the X root window's wallpaper as other X setters do: paints a new pixmap and publishes it
 * in _XROOTPMAP_ID and ESETROOT_PMAP_ID. The root window shows it as background. paintRoot opens
 * its own connection, fills a black pixmap of the root's size, and asks a callback for the pieces
 * to draw. It then uploads each piece in the server's pixel layout in bands small enough for one
 * request, and frees the pixmap the previous setter left. apply() fits one picture to every
 * monitor, while applyFiles() gives each monitor its own canvas. The connection closes in
 * RetainPermanent mode so that the pixmap outlives it.
 */
#include "X11RootWallpaperSetter.h"

#include "X11Monitors.h"

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QLoggingCategory>
#include <QRect>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcX11, "vernoa.platform.x11", QtWarningMsg)

namespace {
// xcb replies are allocated with malloc, so they are released with free.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// paintRoot owns its connection and closes it on every return path.
struct ConnectionCloser
{
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// only_if_exists is 0, so the server creates the atom if needed; XCB_ATOM_NONE comes back only
// when the request fails.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The pixmap a root property names, or none.
xcb_pixmap_t rootPixmap(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    if (atom == XCB_ATOM_NONE)
        return XCB_NONE;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    // Anything but one 32-bit PIXMAP value is treated as no pixmap, so a property of another type
    // is never freed.
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return XCB_NONE;
    xcb_pixmap_t pixmap = XCB_NONE;
    // memcpy reads the id from the reply's byte buffer whatever its alignment.
    std::memcpy(&pixmap, xcb_get_property_value(reply.get()), sizeof pixmap);
    return pixmap;
}

const xcb_visualtype_t* findVisual(const xcb_screen_t* screen)
{
    // Every allowed depth is searched for the root's visual, whose masks describe the pixel
    // layout.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual)
                return v.data;
        }
    }
    return nullptr;
}

struct PixelLayout
{
    QImage::Format format = QImage::Format_Invalid;
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    bool swapBytes = false;
};

// How the server wants pixels for the root's depth, as a QImage format whose memory layout is
// the same; Format_Invalid when there is none.
PixelLayout pixelLayout(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    PixelLayout layout;
    // The pixmap format matching the root depth gives bits per pixel and row padding; with no
    // match both stay 0.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth) {
            layout.bitsPerPixel = f.data->bits_per_pixel;
            layout.scanlinePad = f.data->scanline_pad;
        }
    }
    const xcb_visualtype_t* visual = findVisual(screen);
    // Only TrueColor visuals have fixed channel masks, so any other class leaves the format
    // invalid.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return layout;
    const bool rgb888 = visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00 &&
                        visual->blue_mask == 0x0000ff;
    // Each branch needs the depth, the bits per pixel and the masks to agree with the QImage
    // format's native-endian word layout, e.g. 0x00RRGGBB in 32 bits for Format_RGB32.
    if ((screen->root_depth == 24 || screen->root_depth == 32) && layout.bitsPerPixel == 32 &&
        rgb888)
        layout.format = QImage::Format_RGB32;
    else if (screen->root_depth == 16 && layout.bitsPerPixel == 16 && visual->red_mask == 0xf800 &&
             visual->green_mask == 0x07e0 && visual->blue_mask == 0x001f)
        layout.format = QImage::Format_RGB16;
    else if (screen->root_depth == 15 && layout.bitsPerPixel == 16 && visual->red_mask == 0x7c00 &&
             visual->green_mask == 0x03e0 && visual->blue_mask == 0x001f)
        layout.format = QImage::Format_RGB555;
    const bool serverLittle = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Bytes need swapping only when the server's byte order differs from the host's.
    layout.swapBytes = serverLittle != (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    return layout;
}

// The rows of `image` as the server wants them: its stride and byte order.
QByteArray serverRows(const QImage& image, int firstRow, int rows, const PixelLayout& layout)
{
    const int bytesPerPixel = layout.bitsPerPixel / 8;
    // The pad is taken as at least 8 bits, so the stride computation never divides by zero.
    const int pad = std::max(layout.scanlinePad, 8);
    // Rows are rounded up to the pad: 1366 pixels at 16 bits with a 32-bit pad give 21856 bits, or
    // 683 pad units, which is 2732 bytes.
    const int stride = ((image.width() * layout.bitsPerPixel + pad - 1) / pad) * pad / 8;
    // The buffer starts zeroed, so the padding bytes after each row's pixels are zero.
    QByteArray out(qsizetype(stride) * rows, '\0');
    for (int y = 0; y < rows; ++y) {
        char* dst = out.data() + qsizetype(stride) * y;
        // Only the row's pixel bytes are copied, because QImage's own stride can differ from the
        // server's.
        std::memcpy(dst, image.constScanLine(firstRow + y), size_t(image.width()) * bytesPerPixel);
        if (layout.swapBytes) {
            // Each pixel's bytes are reversed in place, turning the host's order into the
            // server's.
            for (int x = 0; x < image.width(); ++x)
                std::reverse(dst + x * bytesPerPixel, dst + (x + 1) * bytesPerPixel);
        }
    }
    return out;
}
// A picture and where it goes on the root window: scaled to `drawn`, the part in `visible`.
struct RootPiece
{
    // The picture before scaling; paintRoot scales it to drawn's size.
    QImage image;
    // Root coordinates the whole scaled picture would cover, which may reach past the screen.
    QRect drawn;
    // The part of drawn actually written into the pixmap.
    QRect visible;
};
using PiecesFor = std::function<QList<RootPiece>(xcb_connection_t*, xcb_window_t, QRect root)>;

// A new root pixmap, black, with each piece drawn where it goes, published and shown.
WallpaperResult paintRoot(const QString& name, const QByteArray& displayName,
                          const PiecesFor& piecesFor)
{
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> conn(
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber));
    xcb_connection_t* c = conn.get();
    // xcb_connect returns an error-state connection rather than null, so the error check is what
    // detects failure; the failure names the display that was tried.
    if (xcb_connection_has_error(c)) {
        return WallpaperResult::failed(name, WallpaperFailure::DisplayUnreachable,
                                       {displayName.isEmpty()
                                            ? QString::fromLocal8Bit(qgetenv("DISPLAY"))
                                            : QString::fromLocal8Bit(displayName)});
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto screens = xcb_setup_roots_iterator(setup);
    // The iterator advances to the chosen screen; a number past the last leaves data null.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    if (!screen)
        return WallpaperResult::failed(name, WallpaperFailure::NoScreen);

    const PixelLayout layout = pixelLayout(setup, screen);
    // The failure carries the depth so the user is told which depth could not be written.
    if (layout.format == QImage::Format_Invalid) {
        return WallpaperResult::failed(name, WallpaperFailure::DepthUnsupported,
                                       {QString::number(screen->root_depth)});
    }
    const xcb_window_t root = screen->root;
    const uint16_t rootWidth = screen->width_in_pixels;
    const uint16_t rootHeight = screen->height_in_pixels;

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The pixmap covers the whole root at the root's depth, so it can serve directly as its
    // background.
    xcb_create_pixmap(c, screen->root_depth, pixmap, root, rootWidth, rootHeight);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // Foreground is the screen's black, and graphics exposures are off because no expose events
    // are wanted from the copies.
    const uint32_t gcValues[] = {screen->black_pixel, 0};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    const xcb_rectangle_t whole{0, 0, rootWidth, rootHeight};
    // Black fill covers every area no piece reaches, e.g. the bars beside a fitted canvas.
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &whole);

    // Requests are limited in size; send each picture in bands of rows that fit.
    const uint32_t maxRequestBytes = xcb_get_maximum_request_length(c) * 4;
    const QRect rootRect(0, 0, rootWidth, rootHeight);
    for (const RootPiece& piece : piecesFor(c, root, rootRect)) {
        // The image is converted before scaling, and converted again because scaling can return
        // another format.
        const QImage drawn =
            piece.drawn.size() == piece.image.size()
                ? piece.image.convertToFormat(layout.format)
                : piece.image.convertToFormat(layout.format)
                      .scaled(piece.drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(layout.format);
        // The visible rectangle is moved into drawn's coordinates before cropping, e.g. visible
        // (0,0) inside drawn (-100,-50) crops from (100,50).
        const QImage part = piece.visible == piece.drawn
                                ? drawn
                                : drawn.copy(piece.visible.translated(-piece.drawn.topLeft()));
        const int pad = std::max(layout.scanlinePad, 8);
        const int stride = ((part.width() * layout.bitsPerPixel + pad - 1) / pad) * pad / 8;
        // 64 bytes are reserved for the request header. With 262140 bytes allowed and a 7680-byte
        // stride, that is (262140-64)/7680 = 34 rows per request, and at least one row even when a
        // row exceeds the limit.
        const int rowsPerRequest = std::max(1, int((maxRequestBytes - 64) / uint32_t(stride)));
        for (int y = 0; y < part.height(); y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, part.height() - y);
            const QByteArray data = serverRows(part, y, rows, layout);
            // Each band lands at the visible rectangle's left and y rows further down; X
            // coordinates are 16-bit signed, hence the casts.
            xcb_put_image(
                c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(part.width()), uint16_t(rows),
                int16_t(piece.visible.x()), int16_t(piece.visible.y() + y), 0, screen->root_depth,
                uint32_t(data.size()), reinterpret_cast<const uint8_t*>(data.constData()));
        }
    }
    // The GC is needed only for the fill and the uploads.
    xcb_free_gc(c, gc);

    const xcb_atom_t rootPmapAtom = internAtom(c, "_XROOTPMAP_ID");
    const xcb_atom_t esetrootAtom = internAtom(c, "ESETROOT_PMAP_ID");
    // Without both atoms the pixmap cannot be published, so nothing is shown and this connection's
    // pixmap is discarded on close.
    if (rootPmapAtom == XCB_ATOM_NONE || esetrootAtom == XCB_ATOM_NONE)
        return WallpaperResult::failed(name, WallpaperFailure::AtomsUnavailable);

    // The previous setter (us, feh, hsetroot, …) left its pixmap behind with RetainPermanent
    // and named it in both properties: free it with its connection's other leftovers.
    const xcb_pixmap_t oldRoot = rootPixmap(c, root, rootPmapAtom);
    const xcb_pixmap_t oldEsetroot = rootPixmap(c, root, esetrootAtom);
    // The pixmap is freed only when both properties name the same one, the mark of a setter that
    // left it with RetainPermanent. Killing it frees its closed client's resources.
    if (oldRoot != XCB_NONE && oldRoot == oldEsetroot) {
        // Already gone is fine (the server was reset, say).
        std::free(xcb_request_check(c, xcb_kill_client_checked(c, oldRoot)));
    }

    // Both properties name the new pixmap, so programs that read either one, e.g. for
    // pseudo-transparency, find it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, rootPmapAtom, XCB_ATOM_PIXMAP, 32, 1,
                        &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, esetrootAtom, XCB_ATOM_PIXMAP, 32, 1,
                        &pixmap);
    // The pixmap becomes the root's background, and the clear with zero width and height repaints
    // the whole window with it.
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    // Keep the pixmap after this connection closes; the next setter frees it as above.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);

    // A round trip, so every request above has been handled and its error (if any) is here.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Errors arrive as events with response type 0; the first error's code is kept, and all events
    // are freed.
    int errorCode = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        if (event->response_type == 0 && errorCode == 0)
            errorCode = reinterpret_cast<xcb_generic_error_t*>(event)->error_code;
        std::free(event);
    }
    // A broken connection also counts as refusal, even with no error event seen.
    if (errorCode != 0 || xcb_connection_has_error(c)) {
        qCWarning(lcX11) << "root pixmap: X error" << errorCode;
        return WallpaperResult::failed(name, WallpaperFailure::RootRefused, {},
                                       QString::number(errorCode));
    }
    qCDebug(lcX11) << "root pixmap" << Qt::hex << pixmap;
    // The root pixmap does not survive the X server's restart, so persistence is reported false.
    return WallpaperResult::applied(name, false);
}

} // namespace

// An empty display name later means DISPLAY is used.
X11RootWallpaperSetter::X11RootWallpaperSetter(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

// Reads the picture first, so an unreadable file fails with its path and the reader's error before
// any connection is opened.
void X11RootWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    QImageReader reader(imagePath);
    const QImage image = reader.read();
    if (image.isNull()) {
        return done(WallpaperResult::failed(backendName(), WallpaperFailure::PictureUnreadable,
                                            {imagePath}, reader.errorString()));
    }
    done(applyImage(image));
}

// Every monitor shows the same picture: 1:1 on the primary and fitted on the others, as
// placeCanvas lays out.
WallpaperResult X11RootWallpaperSetter::applyImage(const QImage& source)
{
    // The lambda holds source by reference, which holds because paintRoot calls it before
    // returning.
    return paintRoot(backendName(), m_displayName,
                     [&source](xcb_connection_t* c, xcb_window_t root, QRect rootRect) {
                         QList<QRect> monitors;
                         for (const X11Monitor& m : x11Monitors(c, root))
                             monitors << m.rect;
                         // With no RandR 1.5 monitors the whole root is the one monitor.
                         if (monitors.isEmpty())
                             monitors << rootRect;
                         QList<RootPiece> pieces;
                         for (const X11Placement& place :
                              placeCanvas(source.size(), monitors, rootRect))
                             pieces.append({source, place.drawn, place.visible});
                         return pieces;
                     });
}

// Each monitor gets its own canvas. A single monitor uses apply(), and every canvas is read before
// connecting, so one unreadable file fails all with its path.
void X11RootWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    if (!files.severalMonitors())
        return apply(files.primary, std::move(done));
    QList<QImage> canvases;
    QList<QRect> monitors;
    for (const MonitorCanvas& canvas : files.monitors) {
        QImageReader reader(canvas.path);
        QImage image = reader.read();
        if (image.isNull()) {
            return done(WallpaperResult::failed(backendName(), WallpaperFailure::PictureUnreadable,
                                                {canvas.path}, reader.errorString()));
        }
        canvases << std::move(image);
        // Canvases and geometries are appended together, so index i of both lists names the same
        // monitor.
        monitors << canvas.geometry;
    }
    done(paintRoot(
        backendName(), m_displayName, [&](xcb_connection_t*, xcb_window_t, QRect rootRect) {
            QList<RootPiece> pieces;
            QList<QSize> sizes;
            for (const QImage& canvas : canvases)
                sizes << canvas.size();
            // placeMonitorCanvases keeps one placement per monitor, so placed[i] matches
            // canvases[i].
            const QList<X11Placement> placed = placeMonitorCanvases(sizes, monitors, rootRect);
            for (qsizetype i = 0; i < placed.size(); ++i) {
                // Monitors outside the root window have an empty visible part and get no piece.
                if (!placed[i].visible.isEmpty())
                    pieces.append({canvases[i], placed[i].drawn, placed[i].visible});
            }
            return pieces;
        }));
}

} // namespace vernoa
