#include "DisplayQuery.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vernoa {

QList<Monitor> DisplayQuery::monitors() const
{
    const DisplayMode mode = current();
    if (mode.width <= 0 || mode.height <= 0)
        return {};
    return {Monitor{QString(), QRect(0, 0, mode.width, mode.height), mode.devicePixelRatio, true}};
}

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
