#include "DisplayQuery.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vernoa {

DisplayMode ScreenDisplayQuery::current() const
{
    DisplayMode mode;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return mode;
    const double dpr = screen->devicePixelRatio();
    mode.width = static_cast<int>(std::lround(screen->geometry().width() * dpr));
    mode.height = static_cast<int>(std::lround(screen->geometry().height() * dpr));
    mode.depth = screen->depth();
    mode.devicePixelRatio = dpr;
    return mode;
}

} // namespace vernoa
