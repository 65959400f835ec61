/*
 * Lists the X server's monitors and the primary's size over Qt's own xcb connection. RandR 1.5
 * monitors are tried first, then RandR 1.2 CRTCs, then the root window as one screen. Mirrored
 * outputs sharing a rectangle merge into one monitor, keeping the primary's name. Every list comes
 * back with the primary first. Without an X connection, for instance under another Qt platform,
 * both queries fall back to the Qt screen query.
 */
#include "X11DisplayQuery.h"

#include "X11Monitors.h"
#include "Xcb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace vernoa {

namespace {

// Null when there is no QGuiApplication or Qt is not running on X11, which sends callers to the Qt
// fallback.
xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// An empty name comes back when the server gives no reply for the atom.
QString atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                             xcb_get_atom_name_name_length(reply.get()));
}

// One picture for mirrored screens: a monitor at the place of one already listed joins it.
void addMonitor(QList<Monitor>& monitors, Monitor monitor)
{
    // A disabled or zero-sized monitor has nothing to show and is dropped.
    if (monitor.geometry.isEmpty())
        return;
    auto same = std::find_if(monitors.begin(), monitors.end(),
                             [&](const Monitor& m) { return m.geometry == monitor.geometry; });
    // A mirrored duplicate adds no entry, but if it is the primary it hands its name and the
    // primary mark to the entry already listed.
    if (same != monitors.end()) {
        if (monitor.primary && !same->primary) {
            same->name = monitor.name;
            same->primary = true;
        }
        return;
    }
    monitors.append(std::move(monitor));
}

QList<Monitor> primaryFirst(QList<Monitor> monitors)
{
    // The stable partition keeps the server's order within each group, e.g. [A, B(primary), C]
    // becomes [B, A, C].
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const Monitor& m) { return m.primary; });
    // When the server marks no primary, the first entry stands in, so callers always find a
    // primary unless the list is empty.
    if (!monitors.isEmpty() &&
        std::none_of(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; }))
        monitors.first().primary = true;
    return monitors;
}

QList<Monitor> randrMonitors(xcb_connection_t* c, xcb_window_t root, double scale)
{
    QList<Monitor> monitors;
    // Every RandR monitor gets the same scale, and its name atom is turned into text.
    for (const X11Monitor& m : x11Monitors(c, root))
        monitors.append(Monitor{atomName(c, m.name), m.rect, scale, m.primary});
    return primaryFirst(monitors);
}

} // namespace

QList<Monitor> x11CrtcMonitors(xcb_connection_t* c, xcb_window_t root, double scale)
{
    QList<Monitor> monitors;
    // CRTC queries need RandR 1.2; an older server gets an empty list, and the caller then uses
    // the root window.
    if (!hasRandr(c, 2))
        return monitors;
    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources)
        return monitors;
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
    // XCB_NONE means the server named no primary output or the query failed.
    const xcb_randr_output_t primaryOutput = primary ? primary->output : XCB_NONE;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, crtcs[i], resources->config_timestamp), nullptr));
        // A CRTC with no mode or no output drives nothing visible and is skipped.
        if (!crtc || crtc->mode == XCB_NONE || crtc->num_outputs == 0)
            continue;
        const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(crtc.get());
        // The monitor takes its first output's name; an unreadable output leaves the name empty.
        XcbReply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[0], resources->config_timestamp), nullptr));
        QString name;
        if (output)
            name = QString::fromUtf8(
                reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get())),
                xcb_randr_get_output_info_name_length(output.get()));
        // A CRTC counts as primary when any of its outputs is the primary output, and only when
        // the server named one.
        const bool isPrimary = std::find(outputs, outputs + crtc->num_outputs, primaryOutput) !=
                               outputs + crtc->num_outputs;
        // addMonitor merges CRTCs that mirror the same rectangle, so cloned outputs become one
        // monitor.
        addMonitor(monitors, Monitor{name, QRect(crtc->x, crtc->y, crtc->width, crtc->height),
                                     scale, isPrimary && primaryOutput != XCB_NONE});
    }
    return primaryFirst(monitors);
}

QList<Monitor> x11DisplayMonitors(xcb_connection_t* c, xcb_window_t root, double scale)
{
    // RandR 1.5 monitors come first because they include monitors the user defined over several
    // outputs.
    QList<Monitor> monitors = randrMonitors(c, root, scale);
    if (monitors.isEmpty())
        monitors = x11CrtcMonitors(c, root, scale);
    if (!monitors.isEmpty())
        return monitors;
    // No RandR: the root window is the one screen.
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    // A failed geometry reply or a zero-sized root yields an empty list rather than a zero-sized
    // monitor.
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return {};
    // The root monitor has no name and is the primary by construction.
    return {Monitor{QString(), QRect(0, 0, geometry->width, geometry->height), scale, true}};
}

DisplayMode X11DisplayQuery::current() const
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return ScreenDisplayQuery().current();

    // The setup's first root screen is read, and its size and depth are the whole X screen's.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    DisplayMode mode;
    mode.width = screen->width_in_pixels;
    mode.height = screen->height_in_pixels;
    mode.depth = screen->root_depth;
    // The depth stays the root's, while the ratio comes from Qt's primary screen when there is
    // one.
    if (const QScreen* qs = QGuiApplication::primaryScreen())
        mode.devicePixelRatio = qs->devicePixelRatio();

    // The monitor the wallpaper is composed for: the primary one.
    const QList<X11Monitor> monitors = x11Monitors(c, screen->root);
    // x11Monitors puts the primary first, so on a 3840x1080 desk with a 1920x1080 primary the mode
    // becomes 1920x1080; without RandR 1.5 the root's size stays.
    if (!monitors.isEmpty()) {
        mode.width = monitors.first().rect.width();
        mode.height = monitors.first().rect.height();
    }
    return mode;
}

QList<Monitor> X11DisplayQuery::monitors() const
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return ScreenDisplayQuery().monitors();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QScreen* qs = QGuiApplication::primaryScreen();
    // A single ratio serves every monitor, and it is 1.0 when Qt has no primary screen.
    return x11DisplayMonitors(c, screen->root, qs ? qs->devicePixelRatio() : 1.0);
}

} // namespace vernoa
