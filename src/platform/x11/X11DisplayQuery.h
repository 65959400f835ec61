#pragma once

#include "platform/DisplayQuery.h"

#include <xcb/xcb.h>

namespace vernoa {

// The size of the primary monitor (else the first) through RandR on Qt's own X connection; the
// root window's size when RandR reports no monitor. The monitors through RandR as well.
class X11DisplayQuery : public DisplayQuery
{
public:
    DisplayMode current() const override;
    QList<Monitor> monitors() const override;
};

// Every monitor of the X server, the primary first (else in the server's order), each named as
// RandR names it ("DP-1", or the name given to a monitor of several outputs), in physical
// pixels of the root window; mirrored outputs are one monitor. `scale` is the desktop's scale,
// one for all of them on X11. RandR 1.5's monitors; on an older server, the CRTCs that drive an
// output; without RandR, the root window as one monitor.
QList<Monitor> x11DisplayMonitors(xcb_connection_t* c, xcb_window_t root, double scale);

// The monitors as the CRTCs that drive an output show them, named after their first output and
// the primary output's one marked primary: the answer of a server without RandR 1.5. Empty
// without RandR 1.2.
QList<Monitor> x11CrtcMonitors(xcb_connection_t* c, xcb_window_t root, double scale);

} // namespace vernoa
