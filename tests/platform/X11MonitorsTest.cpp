// Where the root-window wallpaper goes on each monitor: the monitor it was composed for shows
// it as it is, every other one shows it fitted, and nothing reaches across monitors.

#include "platform/x11/X11Monitors.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vernoa {
namespace {

// One scenario for placeCanvas: a single canvas and the monitors in root-window coordinates. The
// monitor the canvas was composed for comes first. It also gives the expected drawn and visible
// rectangles for each monitor that gets a placement, in monitor order.
struct PlaceCase
{
    const char* what;
    QSize canvas;
    QList<QRect> monitors;
    QRect root;
    // Where the whole canvas lands. When the canvas is shown as it is and is larger than its
    // monitor, this can reach beyond the monitor.
    QList<QRect> drawn;
    // The part of drawn that remains after cutting at the monitor and at the root window.
    QList<QRect> visible;
};

// googletest calls this to name a failing case, so the report shows the description rather than a
// dump of the struct's bytes.
void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.what;
}

class PlaceCanvas : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlaceCanvas, ComposedMonitorAsItIsOthersFitted)
{
    const PlaceCase& c = GetParam();
    const QList<X11Placement> placed = placeCanvas(c.canvas, c.monitors, c.root);
    // There can be fewer placements than monitors, because a monitor wholly outside the root
    // window gets none. Checking the expected count before indexing keeps the loop within both
    // lists.
    ASSERT_EQ(placed.size(), c.drawn.size());
    for (qsizetype i = 0; i < placed.size(); ++i) {
        // Streaming the index names the placement that failed.
        EXPECT_EQ(placed[i].drawn, c.drawn[i]) << i;
        EXPECT_EQ(placed[i].visible, c.visible[i]) << i;
        // These two checks hold in every case, whatever the expected numbers: nothing visible
        // spills past its own monitor or past the root window.
        EXPECT_TRUE(placed[i].monitor.contains(placed[i].visible)) << i;
        EXPECT_TRUE(c.root.contains(placed[i].visible)) << i;
    }
}

// Worked example from the portrait case: fitting 1920x1080 into 1080x1920 scales by 1080/1920,
// giving a height of 607.5, expected as 607, and a top of (1920-607)/2 = 656.5, expected as 656.
// In the larger-monitor case the width ratio 2560/1920 is smaller than 1600/1080, so the canvas
// becomes 2560x1440 with its top at 80. When the composed monitor is 1280x720, the 1920x1080
// canvas is centred at (-320,-180).
INSTANTIATE_TEST_SUITE_P(
    Monitors, PlaceCanvas,
    ::testing::Values(PlaceCase{"one monitor of the canvas's size",
                                {1920, 1080},
                                {{0, 0, 1920, 1080}},
                                {0, 0, 1920, 1080},
                                {{0, 0, 1920, 1080}},
                                {{0, 0, 1920, 1080}}},
                      PlaceCase{"a smaller 4:3 monitor to the right: letterboxed",
                                {1920, 1080},
                                {{0, 0, 1920, 1080}, {1920, 0, 1024, 768}},
                                {0, 0, 2944, 1080},
                                {{0, 0, 1920, 1080}, {1920, 96, 1024, 576}},
                                {{0, 0, 1920, 1080}, {1920, 96, 1024, 576}}},
                      PlaceCase{"the primary monitor on the right, a portrait one on the left",
                                {1920, 1080},
                                {{1080, 0, 1920, 1080}, {0, 0, 1080, 1920}},
                                {0, 0, 3000, 1920},
                                {{1080, 0, 1920, 1080}, {0, 656, 1080, 607}},
                                {{1080, 0, 1920, 1080}, {0, 656, 1080, 607}}},
                      PlaceCase{"a larger monitor is filled to its width, not beyond",
                                {1920, 1080},
                                {{0, 0, 1920, 1080}, {1920, 0, 2560, 1600}},
                                {0, 0, 4480, 1600},
                                {{0, 0, 1920, 1080}, {1920, 80, 2560, 1440}},
                                {{0, 0, 1920, 1080}, {1920, 80, 2560, 1440}}},
                      PlaceCase{
                          "a canvas larger than its monitor is centred and cut at the monitor",
                          {1920, 1080},
                          {{0, 0, 1280, 720}, {1280, 0, 1280, 720}},
                          {0, 0, 2560, 720},
                          {{-320, -180, 1920, 1080}, {1280, 0, 1280, 720}},
                          {{0, 0, 1280, 720}, {1280, 0, 1280, 720}}},
                      PlaceCase{"a monitor partly outside the root window is cut at the root",
                                {800, 600},
                                {{0, 0, 800, 600}, {800, 0, 800, 600}},
                                {0, 0, 1200, 600},
                                {{0, 0, 800, 600}, {800, 0, 800, 600}},
                                {{0, 0, 800, 600}, {800, 0, 400, 600}}},
                      PlaceCase{"a monitor wholly outside the root window gets nothing",
                                {800, 600},
                                {{0, 0, 800, 600}, {5000, 0, 800, 600}},
                                {0, 0, 800, 600},
                                {{0, 0, 800, 600}},
                                {{0, 0, 800, 600}}}));

TEST(PlaceCanvas, AnEmptyCanvasGoesNowhere)
{
    // An empty canvas yields no placement, even though the monitor lies within the root window.
    EXPECT_TRUE(placeCanvas({}, {{0, 0, 800, 600}}, {0, 0, 800, 600}).isEmpty());
}

// Like PlaceCase, but each monitor has its own canvas at the same index, and every monitor keeps
// an entry.
struct OwnCase
{
    const char* what;
    QList<QSize> canvases;
    QList<QRect> monitors;
    QRect root;
    QList<QRect> drawn;
    QList<QRect> visible;
};

void PrintTo(const OwnCase& c, std::ostream* os)
{
    *os << c.what;
}

class PlaceMonitorCanvases : public ::testing::TestWithParam<OwnCase>
{
};

TEST_P(PlaceMonitorCanvases, EachCanvasOnItsOwnMonitorPixelForPixel)
{
    const OwnCase& c = GetParam();
    const QList<X11Placement> placed = placeMonitorCanvases(c.canvases, c.monitors, c.root);
    // Unlike placeCanvas, this gives every monitor an entry, with an empty visible area when the
    // monitor lies outside the root window.
    ASSERT_EQ(placed.size(), c.monitors.size());
    for (qsizetype i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].drawn, c.drawn[i]) << i;
        EXPECT_EQ(placed[i].visible, c.visible[i]) << i;
        // The empty check lets an off-root monitor pass, since it has no visible area that would
        // need to lie within the root.
        EXPECT_TRUE(placed[i].visible.isEmpty() || c.root.contains(placed[i].visible)) << i;
    }
}

// Canvases are not scaled here. A 1000x200 canvas on the 800x600 monitor at x 640 sits at x =
// 640+(800-1000)/2 = 540 and y = (600-200)/2 = 200, and is cut to the monitor's span from 640 to
// 1440. A monitor at (-1024,-200) shifts everything by (1024,200), so the desk's top-left corner
// becomes the root's origin.
INSTANTIATE_TEST_SUITE_P(
    Monitors, PlaceMonitorCanvases,
    ::testing::Values(
        OwnCase{"the primary on the right, a smaller one on the left",
                {{1280, 720}, {800, 600}},
                {{800, 0, 1280, 720}, {0, 0, 800, 600}},
                {0, 0, 2080, 720},
                {{800, 0, 1280, 720}, {0, 0, 800, 600}},
                {{800, 0, 1280, 720}, {0, 0, 800, 600}}},
        OwnCase{"a monitor left of and above the primary: the desk's top-left is the root's origin",
                {{1920, 1080}, {1024, 768}},
                {{0, 0, 1920, 1080}, {-1024, -200, 1024, 768}},
                {0, 0, 2944, 1280},
                {{1024, 200, 1920, 1080}, {0, 0, 1024, 768}},
                {{1024, 200, 1920, 1080}, {0, 0, 1024, 768}}},
        OwnCase{"a monitor partly outside the root window is cut at the root",
                {{800, 600}, {800, 600}},
                {{0, 0, 800, 600}, {800, 0, 800, 600}},
                {0, 0, 1200, 600},
                {{0, 0, 800, 600}, {800, 0, 800, 600}},
                {{0, 0, 800, 600}, {800, 0, 400, 600}}},
        OwnCase{"a canvas of another size is centred on its monitor and cut there",
                {{640, 480}, {1000, 200}},
                {{0, 0, 640, 480}, {640, 0, 800, 600}},
                {0, 0, 1440, 600},
                {{0, 0, 640, 480}, {540, 200, 1000, 200}},
                {{0, 0, 640, 480}, {640, 200, 800, 200}}},
        OwnCase{"a monitor wholly outside the root window shows nothing",
                {{800, 600}, {800, 600}},
                {{0, 0, 800, 600}, {5000, 0, 800, 600}},
                {0, 0, 800, 600},
                {{0, 0, 800, 600}, {5000, 0, 800, 600}},
                {{0, 0, 800, 600}, {}}}));

} // namespace
} // namespace vernoa
