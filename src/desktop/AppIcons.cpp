#include "AppIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace vernoa {

namespace {

// The window's parts in pixels at one size. The design is a 32 × 32 grid; each part is snapped
// to whole pixels and kept at least one pixel thick, so 16 px stays crisp and 64 px does not
// look like a blown-up 32.
struct WindowLayout
{
    QRect outline; // black
    QRect frame;   // silver, inside the outline
    QRect title;   // navy title bar
    QRect button;  // the close box in the title bar (empty when there is no room)
    QRect screen;  // the client area
};

int scaled(int size, int units)
{
    return (size * units + 16) / 32;
}

WindowLayout layoutFor(int size)
{
    const int line = std::max(1, scaled(size, 1));
    // Below 22 pixels the silver line between title bar and screen would eat a fifth of the
    // screen; the title bar then sits right on it.
    const int gap = size >= 22 ? line : 0;
    WindowLayout l;
    l.outline = QRect(QPoint(scaled(size, 1), scaled(size, 3)),
                      QPoint(scaled(size, 31) - 1, scaled(size, 29) - 1));
    l.frame = l.outline.adjusted(line, line, -line, -line);
    const int titleHeight = std::max(2, scaled(size, 4));
    l.title =
        QRect(l.frame.left() + line, l.frame.top() + line, l.frame.width() - 2 * line, titleHeight);
    const int box = titleHeight - 2 * line;
    if (box >= 1)
        l.button = QRect(l.title.right() - line - box + 1, l.title.top() + line, box, box);
    l.screen = QRect(QPoint(l.frame.left() + line, l.title.bottom() + 1 + gap),
                     QPoint(l.frame.right() - line, l.frame.bottom() - line));
    return l;
}

QImage drawWindow(int size, const std::function<void(QPainter&, const QRect&)>& paintScreen)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const WindowLayout l = layoutFor(size);
    QPainter p(&image);
    p.fillRect(l.outline, QColor(0x00, 0x00, 0x00));
    p.fillRect(l.frame, QColor(0xc0, 0xc0, 0xc0));
    p.fillRect(l.title, QColor(0x00, 0x00, 0x80));
    if (!l.button.isEmpty())
        p.fillRect(l.button, QColor(0xc0, 0xc0, 0xc0));
    p.setClipRect(l.screen);
    paintScreen(p, l.screen);
    return image;
}

QIcon iconOf(const std::function<QImage(int)>& draw)
{
    QIcon icon;
    for (int size : AppIcons::sizes())
        icon.addPixmap(QPixmap::fromImage(draw(size)));
    return icon;
}

} // namespace

QList<int> AppIcons::sizes()
{
    return {16, 22, 24, 32, 48, 64};
}

QRect AppIcons::screenRect(int size)
{
    return layoutFor(size).screen;
}

QImage AppIcons::drawTimerIcon(bool on, int size)
{
    return drawWindow(size, [on](QPainter& p, const QRect& screen) {
        p.fillRect(screen, QColor::fromRgb(on ? kScreenOn : kScreenOff));
    });
}

QImage AppIcons::drawApplicationIcon(int size)
{
    return drawWindow(size, [](QPainter& p, const QRect& screen) {
        // A landscape on the screen: sky, sun and a green hill, as a wallpaper would show.
        const QRectF s(screen);
        p.fillRect(screen, QColor(0x3a, 0x8e, 0xe6));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xd7, 0x00));
        const qreal sun = s.height() * 0.32;
        p.drawEllipse(QPointF(s.left() + s.width() * 0.28, s.top() + s.height() * 0.32), sun / 2,
                      sun / 2);
        p.setBrush(QColor(0x2e, 0x9e, 0x44));
        QPainterPath hill;
        hill.moveTo(s.left(), s.bottom() + 1);
        hill.lineTo(s.left(), s.top() + s.height() * 0.72);
        hill.cubicTo(s.left() + s.width() * 0.35, s.top() + s.height() * 0.45,
                     s.left() + s.width() * 0.65, s.top() + s.height() * 0.55, s.right() + 1,
                     s.top() + s.height() * 0.62);
        hill.lineTo(s.right() + 1, s.bottom() + 1);
        hill.closeSubpath();
        p.drawPath(hill);
    });
}

QIcon AppIcons::resource(int id)
{
    // Drawn afresh each time (six small pictures): a QIcon kept in a static would outlive the
    // application and free its pixmaps after the display connection is gone.
    if (id == kTimerOff || id == kTimerOn)
        return iconOf([on = id == kTimerOn](int size) { return drawTimerIcon(on, size); });
    return applicationIcon();
}

QIcon AppIcons::applicationIcon()
{
    return iconOf(drawApplicationIcon);
}

} // namespace vernoa
