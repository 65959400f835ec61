/*
 * Turns Windows' own display report into the platform's DisplayMode and Monitor list. When Windows
 * reports nothing, both methods fall back to the Qt screen query. Scale factors come from QScreen,
 * matched by the device name Windows and Qt share.
 */
#include "WindowsDisplayQuery.h"

#include "Win32DisplayQuery.h"

#include <QGuiApplication>
#include <QScreen>

namespace vernoa {

DisplayMode WindowsDisplayQuery::current() const
{
    // An empty optional means Windows had no display mode to give, so Qt's answer is used whole.
    const std::optional<Win32DisplayMode> mode = Win32DisplayQuery().current();
    if (!mode)
        return ScreenDisplayQuery().current();
    DisplayMode display;
    display.width = mode->width;
    display.height = mode->height;
    display.depth = mode->bitsPerPixel;
    // Width and height stay physical pixels from Windows; only the ratio comes from Qt, and it
    // keeps DisplayMode's default when Qt has no primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        display.devicePixelRatio = screen->devicePixelRatio();
    return display;
}

QList<Monitor> WindowsDisplayQuery::monitors() const
{
    const std::vector<Win32Monitor> found = Win32DisplayQuery().monitors();
    if (found.empty())
        return ScreenDisplayQuery().monitors();
    QList<Monitor> monitors;
    for (const Win32Monitor& m : found) {
        // The scale starts at 1 and stays there unless a Qt screen carries the same device name,
        // e.g. "\\.\DISPLAY2".
        Monitor monitor{QString::fromStdWString(m.device), QRect(m.x, m.y, m.width, m.height), 1,
                        m.primary};
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == monitor.name)
                monitor.scale = screen->devicePixelRatio();
        }
        monitors.append(monitor);
    }
    // The first entry always ends up marked primary, whether or not Windows marked it.
    if (!monitors.first().primary)
        monitors.first().primary = true;
    return monitors;
}

} // namespace vernoa
