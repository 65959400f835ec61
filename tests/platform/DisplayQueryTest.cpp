// The monitors of the desk: from Qt's screens (logical pixels, a scale each) and from a real X
// server's RandR.
#include "support/LiveTools.h"

#include "platform/DisplayQuery.h"
#include "platform/linux/MutterDisplayQuery.h"
#include "platform/x11/X11DisplayQuery.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cctype>
#include <ostream>
#include <string>

namespace vernoa {

void PrintTo(const Monitor& m, std::ostream* os)
{
    *os << m.name.toStdString() << " " << m.geometry.x() << "," << m.geometry.y() << " "
        << m.geometry.width() << "x" << m.geometry.height() << " @" << m.scale
        << (m.primary ? " primary" : "");
    if (!m.spannedPlace.isEmpty())
        *os << " spanned " << m.spannedPlace.x() << "," << m.spannedPlace.y() << " "
            << m.spannedPlace.width() << "x" << m.spannedPlace.height();
}

namespace {

struct ScreensCase
{
    const char* what;
    QList<LogicalScreen> screens;
    QList<Monitor> monitors;
};

void PrintTo(const ScreensCase& c, std::ostream* os)
{
    *os << c.what;
}

class PhysicalMonitors : public ::testing::TestWithParam<ScreensCase>
{
};

TEST_P(PhysicalMonitors, SizesAtEachScreensScaleAndPlacesThatStayTouching)
{
    const ScreensCase& c = GetParam();
    EXPECT_EQ(physicalMonitors(c.screens), c.monitors);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PhysicalMonitors,
    ::testing::Values(
        ScreensCase{"one screen",
                    {{"eDP-1", QRect(0, 0, 1920, 1080), 1, true}},
                    {{"eDP-1", QRect(0, 0, 1920, 1080), 1, true}}},
        ScreensCase{"one screen at scale 2 (logical 1280 x 720)",
                    {{"eDP-1", QRect(0, 0, 1280, 720), 2, true}},
                    {{"eDP-1", QRect(0, 0, 2560, 1440), 2, true}}},
        // sway: HEADLESS-2 at logical 1280,0, 800 x 600 at scale 2 is a 1600 x 1200 mode.
        ScreensCase{"a scale-2 screen right of a scale-1 one",
                    {{"HEADLESS-1", QRect(0, 0, 1280, 720), 1, true},
                     {"HEADLESS-2", QRect(1280, 0, 800, 600), 2, false}},
                    {{"HEADLESS-1", QRect(0, 0, 1280, 720), 1, true},
                     {"HEADLESS-2", QRect(1280, 0, 1600, 1200), 2, false}}},
        ScreensCase{"the scale-2 screen is the primary, the other right of it",
                    {{"DP-1", QRect(1280, 0, 1920, 1080), 1, false},
                     {"eDP-1", QRect(0, 0, 1280, 800), 2, true}},
                    {{"eDP-1", QRect(0, 0, 2560, 1600), 2, true},
                     {"DP-1", QRect(2560, 0, 1920, 1080), 1, false}}},
        ScreensCase{"stacked, the scale-2 one above at negative positions",
                    {{"eDP-1", QRect(0, 0, 1920, 1080), 1, true},
                     {"DP-1", QRect(0, -540, 960, 540), 2, false}},
                    {{"eDP-1", QRect(0, 0, 1920, 1080), 1, true},
                     {"DP-1", QRect(0, -1080, 1920, 1080), 2, false}}},
        ScreensCase{
            "left of and above the primary",
            {{"A", QRect(0, 0, 1024, 768), 1, true}, {"B", QRect(-800, -600, 800, 600), 1, false}},
            {{"A", QRect(0, 0, 1024, 768), 1, true}, {"B", QRect(-800, -600, 800, 600), 1, false}}},
        ScreensCase{"Qt's scale factor 1.5 on two screens side by side",
                    {{"A", QRect(0, 0, 1280, 720), 1.5, true},
                     {"B", QRect(1280, 0, 1280, 720), 1.5, false}},
                    {{"A", QRect(0, 0, 1920, 1080), 1.5, true},
                     {"B", QRect(1920, 0, 1920, 1080), 1.5, false}}},
        ScreensCase{
            "no primary named: the first is",
            {{"A", QRect(0, 0, 640, 480), 1, false}, {"B", QRect(640, 0, 640, 480), 1, false}},
            {{"A", QRect(0, 0, 640, 480), 1, true}, {"B", QRect(640, 0, 640, 480), 1, false}}}),
    [](const ::testing::TestParamInfo<ScreensCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name + "_" + std::to_string(info.index);
    });

// A client of the test's X server.
// GNOME's configuration as GetCurrentState gives it (the first two as GNOME Shell 43 answers
// with a 1920 x 1080 virtual monitor at scale 2 and an 800 x 600 one beside it).
TEST(MutterMonitors, EachMonitorAtItsModesPixelsWhereverTheLayoutPutsIt)
{
    using Logical = MutterState::LogicalMonitor;
    const QHash<QString, QSize> twoModes{{"Meta-0", QSize(1920, 1080)},
                                         {"Meta-1", QSize(800, 600)}};
    const struct
    {
        const char* what;
        MutterState state;
        QList<Monitor> monitors;
    } cases[] = {
        // GNOME's default: positions in physical pixels, the scale changes nothing here.
        {"the default layout, the primary at scale 2",
         {MutterState::Layout::Physical,
          twoModes,
          {Logical{{0, 0}, 2, 0, true, {"Meta-0"}}, Logical{{1920, 0}, 1, 0, false, {"Meta-1"}}}},
         {{"Meta-0", QRect(0, 0, 1920, 1080), 2, true},
          {"Meta-1", QRect(1920, 0, 800, 600), 1, false}}},
        // Logical positions: the scale-2 monitor is 960 x 540 logical pixels wide and high. A
        // spanned picture is stretched over the logical desk: at twice its size, the other
        // monitor's part is twice its size too.
        {"the logical layout, the primary at scale 2",
         {MutterState::Layout::Logical,
          twoModes,
          {Logical{{0, 0}, 2, 0, true, {"Meta-0"}}, Logical{{960, 0}, 1, 0, false, {"Meta-1"}}}},
         {{"Meta-0", QRect(0, 0, 1920, 1080), 2, true},
          {"Meta-1", QRect(1920, 0, 800, 600), 1, false, QRect(1920, 0, 1600, 1200)}}},
        {"a fractional scale keeps the mode's exact size",
         {MutterState::Layout::Logical,
          {{"eDP-1", QSize(2880, 1800)}},
          {Logical{{0, 0}, 1.75, 0, true, {"eDP-1"}}}},
         {{"eDP-1", QRect(0, 0, 2880, 1800), 1.75, true}}},
        {"the primary listed second, a portrait monitor left of it",
         {MutterState::Layout::Physical,
          {{"DP-1", QSize(1920, 1080)}, {"DP-2", QSize(2560, 1440)}},
          {Logical{{0, 0}, 1, 1, false, {"DP-1"}}, Logical{{1080, 0}, 1, 0, true, {"DP-2"}}}},
         {{"DP-2", QRect(1080, 0, 2560, 1440), 1, true},
          {"DP-1", QRect(0, 0, 1080, 1920), 1, false}}},
        {"two monitors mirrored are one, by the first's name and mode",
         {MutterState::Layout::Physical,
          {{"DP-1", QSize(1920, 1080)}, {"HDMI-1", QSize(1920, 1080)}},
          {Logical{{0, 0}, 1, 0, true, {"DP-1", "HDMI-1"}}}},
         {{"DP-1", QRect(0, 0, 1920, 1080), 1, true}}},
        {"a monitor without a current mode is left out",
         {MutterState::Layout::Physical,
          {{"DP-1", QSize(1920, 1080)}},
          {Logical{{0, 0}, 1, 0, true, {"DP-1"}}, Logical{{1920, 0}, 1, 0, false, {"DP-2"}}}},
         {{"DP-1", QRect(0, 0, 1920, 1080), 1, true}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mutterMonitors(c.state), c.monitors) << c.what;
}

// Without Mutter (another compositor, or no session bus) Qt's screens stand in.
TEST(MutterMonitors, WithoutMutterQtsScreensAreAsked)
{
    MutterDisplayQuery query(QDBusConnection(QStringLiteral("none")));
    EXPECT_EQ(query.monitors(), ScreenDisplayQuery().monitors());
    const DisplayMode mode = query.current();
    const DisplayMode qt = ScreenDisplayQuery().current();
    EXPECT_EQ(mode.width, qt.width);
    EXPECT_EQ(mode.height, qt.height);
}

class XClient
{
public:
    explicit XClient(const QByteArray& display) : m_c(xcb_connect(display.constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XClient() { xcb_disconnect(m_c); }
    bool ok() const { return !xcb_connection_has_error(m_c) && m_root != XCB_NONE; }
    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_NONE;
};

TEST(X11DisplayMonitors, OneScreenIsTheRootWindowsSize)
{
    test::XvfbServer xvfb(QStringLiteral("1600x1200x24"));
    if (!xvfb.start())
        GTEST_SKIP() << xvfb.error().toStdString();
    XClient x(xvfb.display().toLatin1());
    ASSERT_TRUE(x.ok());
    const QList<Monitor> monitors = x11DisplayMonitors(x.connection(), x.root(), 1);
    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0].geometry, QRect(0, 0, 1600, 1200));
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_FALSE(monitors[0].name.isEmpty());
    // Xvfb's one output, "screen"; the CRTCs say the same, for a server without RandR 1.5.
    EXPECT_EQ(x11CrtcMonitors(x.connection(), x.root(), 1), monitors);
}

} // namespace
} // namespace vernoa
