#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QRect>

namespace vernoa {

// The program's pictures, drawn here so that every size is sharp: the timer icons 101 (timed
// changes off: a small window whose screen is grey) and 102 (on: the same window with a red
// screen), and the application icon (the same window showing a landscape).
class AppIcons
{
public:
    static constexpr int kTimerOff = 101;
    static constexpr int kTimerOn = 102;

    // The sizes every icon carries; 32 is the design size, the larger ones serve high-DPI
    // screens and panels that draw big icons.
    static QList<int> sizes();

    // The icon resource by number: 101 or 102; any other number gives the application icon.
    static QIcon resource(int id);
    static QIcon timerIcon(bool on) { return resource(on ? kTimerOn : kTimerOff); }
    static QIcon applicationIcon();

    // One size of a picture, transparent around the window.
    static QImage drawTimerIcon(bool on, int size);
    static QImage drawApplicationIcon(int size);

    // Where the window's screen lies in a picture of `size` pixels.
    static QRect screenRect(int size);

    // The colours of the screen: grey while off, red while on (both of the classic 16).
    static constexpr QRgb kScreenOff = 0xff808080;
    static constexpr QRgb kScreenOn = 0xffff0000;
};

} // namespace vernoa
