#include "WindowsDisplayQuery.h"

#include "Win32DisplayQuery.h"

#include <QGuiApplication>
#include <QScreen>

namespace vernoa {

DisplayMode WindowsDisplayQuery::current() const
{
    const std::optional<Win32DisplayMode> mode = Win32DisplayQuery().current();
    if (!mode)
        return ScreenDisplayQuery().current();
    DisplayMode display;
    display.width = mode->width;
    display.height = mode->height;
    display.depth = mode->bitsPerPixel;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        display.devicePixelRatio = screen->devicePixelRatio();
    return display;
}

} // namespace vernoa
