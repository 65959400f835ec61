#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <xcb/xcb.h>

namespace vernoa {

// A monitor: the part of the root window one screen shows (mirrored screens are one).
struct X11Monitor
{
    QRect rect;
    bool primary = false;
    xcb_atom_t name = XCB_ATOM_NONE; // RandR's name for it (the primary's, for mirrored ones)
};

// The monitors RandR reports, the one the wallpaper is composed for first: the primary monitor,
// else the first one. Empty when the server has no RandR 1.5 or reports no monitor; the root
// window is then the one screen.
QList<X11Monitor> x11Monitors(xcb_connection_t* c, xcb_window_t root);

// Where the composed canvas goes on each monitor: on the first, as it is, centred (it was
// composed at that monitor's size); on every other one fitted to the monitor, aspect kept and
// centred, so no monitor shows a part of another's picture. Each rectangle lies within its
// monitor and the root window; a monitor outside the root window gets none.
struct X11Placement
{
    QRect monitor;
    QRect drawn;   // the canvas, scaled to this size, placed here (may reach past `visible`)
    QRect visible; // the part of `drawn` that is shown
};
QList<X11Placement> placeCanvas(QSize canvas, const QList<QRect>& monitors, QRect root);

// Where each monitor's own canvas goes: 1:1, centred on its monitor (it was composed at that
// monitor's size), cut at the monitor and the root window. `monitors` are in the desk's
// coordinates, which may reach left of or above 0,0; the root window's origin is then the
// desk's top-left. One placement per monitor, in order; `visible` is empty for a monitor
// outside the root window.
QList<X11Placement> placeMonitorCanvases(const QList<QSize>& canvases, const QList<QRect>& monitors,
                                         QRect root);

} // namespace vernoa
