#include "X11DisplayQuery.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vernoa {

namespace {
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The size of the CRTC that shows `output`, or false.
bool outputSize(xcb_connection_t* c, xcb_randr_output_t output, int& width, int& height)
{
    Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr));
    if (!info || info->crtc == XCB_NONE)
        return false;
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
        c, xcb_randr_get_crtc_info(c, info->crtc, XCB_CURRENT_TIME), nullptr));
    if (!crtc || crtc->mode == XCB_NONE || crtc->width == 0 || crtc->height == 0)
        return false;
    width = crtc->width;
    height = crtc->height;
    return true;
}
} // namespace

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

    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return mode;
    Reply<xcb_randr_get_output_primary_reply_t> primary(xcb_randr_get_output_primary_reply(
        c, xcb_randr_get_output_primary(c, screen->root), nullptr));
    int w = 0, h = 0;
    if (primary && primary->output != XCB_NONE && outputSize(c, primary->output, w, h)) {
        mode.width = w;
        mode.height = h;
        return mode;
    }
    // No primary output: the first output that shows something.
    Reply<xcb_randr_get_screen_resources_current_reply_t> res(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr));
    if (!res)
        return mode;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(res.get());
    for (int i = 0; i < count; ++i) {
        if (outputSize(c, outputs[i], w, h)) {
            mode.width = w;
            mode.height = h;
            break;
        }
    }
    return mode;
}

} // namespace vernoa
