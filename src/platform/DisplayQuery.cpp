/*
 * Turns Qt's logical screen geometries into monitors in physical pixels. physicalMonitors() feeds
 * every non-empty screen into two AxisStretch objects, one per axis, finishes both, then maps each
 * screen's logical origin through them and scales its size by the screen's own scale.
 * ScreenDisplayQuery supplies the QScreen list, while the base DisplayQuery reports only the
 * primary at the origin with current()'s size.
 */
#include "DisplayQuery.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vernoa {

namespace {

// Physical positions along one axis: the logical axis cut at every screen's edges, each piece
// as long as its logical length times the largest scale over it (1 where no screen is).
class AxisStretch
{
public:
    void addScreen(int start, int length, double scale)
    {
        m_spans.push_back({start, start + length, scale});
        m_edges.push_back(start);
        m_edges.push_back(start + length);
    }
    void finish()
    {
        // Adding 0 as an edge makes every position a sum of whole pieces measured from 0, so 0
        // maps to 0.
        m_edges.push_back(0);
        std::sort(m_edges.begin(), m_edges.end());
        m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
    }
    // Example: screens at x 0 width 1920 scale 2 and at x 1920 width 1280 scale 1; physical(1920)
    // sums the piece 0..1920 times 2, giving 3840, exactly where the first screen's physical width
    // ends. A screen at -1280 width 1280 scale 1.5 maps to -1920.
    int physical(int logical) const
    {
        double sum = 0;
        for (std::size_t i = 0; i + 1 < m_edges.size(); ++i) {
            const int a = m_edges[i];
            const int b = m_edges[i + 1];
            const double length = b - a;
            // Only pieces between 0 and the position count, positive ones added and negative ones
            // subtracted; every screen origin is an edge, so no piece is cut in half.
            if (logical >= 0 && a >= 0 && b <= logical)
                sum += length * scaleOver(a, b);
            else if (logical < 0 && a >= logical && b <= 0)
                sum -= length * scaleOver(a, b);
        }
        return static_cast<int>(std::lround(sum));
    }

private:
    struct Span
    {
        int start;
        int end;
        double scale;
    };
    // The largest scale among screens covering the whole piece; a gap between screens gets 1.
    double scaleOver(int a, int b) const
    {
        double scale = 0;
        for (const Span& span : m_spans) {
            if (span.start <= a && b <= span.end)
                scale = std::max(scale, span.scale);
        }
        return scale > 0 ? scale : 1.0;
    }
    std::vector<Span> m_spans;
    std::vector<int> m_edges;
};

} // namespace

QList<Monitor> physicalMonitors(const QList<LogicalScreen>& screens)
{
    AxisStretch across;
    AxisStretch down;
    for (const LogicalScreen& screen : screens) {
        // Empty screens are skipped in both passes, so they neither add edges nor produce
        // monitors.
        if (screen.geometry.isEmpty())
            continue;
        across.addScreen(screen.geometry.x(), screen.geometry.width(), screen.scale);
        down.addScreen(screen.geometry.y(), screen.geometry.height(), screen.scale);
    }
    across.finish();
    down.finish();
    QList<Monitor> monitors;
    for (const LogicalScreen& screen : screens) {
        if (screen.geometry.isEmpty())
            continue;
        const QRect& g = screen.geometry;
        monitors.append(Monitor{screen.name,
                                QRect(across.physical(g.x()), down.physical(g.y()),
                                      static_cast<int>(std::lround(g.width() * screen.scale)),
                                      static_cast<int>(std::lround(g.height() * screen.scale))),
                                screen.scale, screen.primary});
    }
    // Primary screens move to the front while the rest keep Qt's order.
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const Monitor& m) { return m.primary; });
    // With no primary in the input, the first monitor is marked primary, so a non-empty list
    // always starts with one.
    if (!monitors.isEmpty() && !monitors.first().primary)
        monitors.first().primary = true;
    return monitors;
}

QList<Monitor> DisplayQuery::monitors() const
{
    const DisplayMode mode = current();
    // A primary of no size gives no monitors rather than an empty rectangle.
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
    // Physical size is the logical size times the ratio, rounded: 1280 logical at 1.5 gives 1920.
    const double dpr = screen->devicePixelRatio();
    mode.width = static_cast<int>(std::lround(screen->geometry().width() * dpr));
    mode.height = static_cast<int>(std::lround(screen->geometry().height() * dpr));
    mode.depth = screen->depth();
    mode.devicePixelRatio = dpr;
    return mode;
}

QList<Monitor> ScreenDisplayQuery::monitors() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    QList<LogicalScreen> screens;
    // The primary is recognised by comparing screen pointers.
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(
            {screen->name(), screen->geometry(), screen->devicePixelRatio(), screen == primary});
    return physicalMonitors(screens);
}

} // namespace vernoa
