#include "X11DisplayQuery.h"

#include "X11Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace vernoa {

DisplayMode X11DisplayQuery::current() const
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return ScreenDisplayQuery().current();

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    DisplayMode mode;
    mode.width = screen->width_in_pixels;
    mode.height = screen->height_in_pixels;
    mode.depth = screen->root_depth;
    if (const QScreen* qs = QGuiApplication::primaryScreen())
        mode.devicePixelRatio = qs->devicePixelRatio();

    // The monitor the wallpaper is composed for: the primary one.
    const QList<X11Monitor> monitors = x11Monitors(c, screen->root);
    if (!monitors.isEmpty()) {
        mode.width = monitors.first().rect.width();
        mode.height = monitors.first().rect.height();
    }
    return mode;
}

} // namespace vernoa
