/*
 * Reads RandR 1.5's monitor list, and computes where wallpaper canvases are drawn on the root
 * window. x11Monitors merges mirrored monitors and puts the primary first. placeCanvas fits one
 * canvas to every monitor. placeMonitorCanvases centres each monitor's own canvas on it after
 * shifting the desk so that its top-left sits at 0,0. The placement functions only do arithmetic
 * and do not talk to the server.
 */
#include "X11Monitors.h"

#include "Xcb.h"

#include <xcb/randr.h>

#include <algorithm>

namespace vernoa {

QList<X11Monitor> x11Monitors(xcb_connection_t* c, xcb_window_t root)
{
    QList<X11Monitor> monitors;
    // RandR 1.5 is the first version with monitor objects; an older server yields an empty list.
    if (!hasRandr(c, 5))
        return monitors;
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!reply)
        return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        // A zero-sized monitor cannot show a picture and would also be matched as a duplicate of
        // nothing useful.
        if (info->width == 0 || info->height == 0)
            continue;
        const QRect rect(info->x, info->y, info->width, info->height);
        auto same = std::find_if(monitors.begin(), monitors.end(),
                                 [&](const X11Monitor& m) { return m.rect == rect; });
        // Monitors sharing a rectangle show the same pixels; the primary's name and mark win over
        // the first seen.
        if (same != monitors.end()) { // mirrored on several outputs: one picture
            if (info->primary && !same->primary) {
                same->name = info->name;
                same->primary = true;
            }
            continue;
        }
        monitors.append({rect, info->primary != 0, info->name});
    }
    // The primary moves to the front while the rest keep the server's order.
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const X11Monitor& m) { return m.primary; });
    return monitors;
}

QList<X11Placement> placeCanvas(QSize canvas, const QList<QRect>& monitors, QRect root)
{
    QList<X11Placement> out;
    // An empty canvas gives no placements at all, not empty ones.
    if (canvas.isEmpty())
        return out;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect& monitor = monitors[i];
        // Only the first monitor shows the canvas 1:1; e.g. 1920x1080 fitted to a 1280x1024
        // monitor becomes 1280x720.
        const QSize size = i == 0 ? canvas : canvas.scaled(monitor.size(), Qt::KeepAspectRatio);
        if (size.isEmpty())
            continue;
        // The canvas is centred on its monitor. In the example above y gains (1024-720)/2 = 152,
        // and a canvas larger than its monitor gets negative offsets, centring its crop.
        const QRect drawn(monitor.x() + (monitor.width() - size.width()) / 2,
                          monitor.y() + (monitor.height() - size.height()) / 2, size.width(),
                          size.height());
        // Clipping to both monitor and root drops parts outside the root pixmap; a monitor wholly
        // outside the root gets no placement.
        const QRect visible = drawn & monitor & root;
        if (!visible.isEmpty())
            out.append({monitor, drawn, visible});
    }
    return out;
}

QList<X11Placement> placeMonitorCanvases(const QList<QSize>& canvases, const QList<QRect>& monitors,
                                         QRect root)
{
    // The origin starts at 0,0, so only monitors left of or above it shift the desk. Monitors at
    // (-1920,0) and (0,0) give the origin (-1920,0) and move to (0,0) and (1920,0).
    QPoint origin;
    for (const QRect& monitor : monitors)
        origin = QPoint(std::min(origin.x(), monitor.x()), std::min(origin.y(), monitor.y()));
    QList<X11Placement> out;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect monitor = monitors[i].translated(-origin);
        // A monitor without a canvas gets an empty size, which keeps the placement but leaves its
        // visible part empty.
        const QSize size = i < canvases.size() ? canvases[i] : QSize();
        const QRect drawn(monitor.x() + (monitor.width() - size.width()) / 2,
                          monitor.y() + (monitor.height() - size.height()) / 2, size.width(),
                          size.height());
        // Unlike placeCanvas, every monitor keeps its placement, so its index still matches its
        // canvas.
        out.append({monitor, drawn, size.isEmpty() ? QRect() : drawn & monitor & root});
    }
    return out;
}

} // namespace vernoa
