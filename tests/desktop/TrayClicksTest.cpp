/*
 * Drives TrayClicks with scripted click reports and checks the order of the requests it emits.
 * play turns each script character into a clicked() or commitPendingClick() call. Recorder appends
 * one letter per emitted request, so each case compares two short strings. The cases cover both
 * modes: with a deferred single click, a Double cancels the waiting single; without deferral,
 * every single toggles at once.
 */
#include "desktop/TrayClicks.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vernoa;

namespace {

// Records the requests in order: 'T' toggle, 'W' window, 'C' change now.
struct Recorder
{
    explicit Recorder(TrayClicks& clicks)
    {
        QObject::connect(&clicks, &TrayClicks::toggleTimerRequested, [this] { log += 'T'; });
        QObject::connect(&clicks, &TrayClicks::showWindowRequested, [this] { log += 'W'; });
        QObject::connect(&clicks, &TrayClicks::changeNowRequested, [this] { log += 'C'; });
    }
    std::string log;
};

// A script of what the host reports: 's' single, 'd' double, 'r' right, 'm' middle, and '.'
// for the double-click time running out.
void play(TrayClicks& clicks, const std::string& script)
{
    // Characters other than the five below do nothing.
    for (char c : script) {
        switch (c) {
        case 's':
            clicks.clicked(TrayClick::Single);
            break;
        case 'd':
            clicks.clicked(TrayClick::Double);
            break;
        case 'r':
            clicks.clicked(TrayClick::Context);
            break;
        case 'm':
            clicks.clicked(TrayClick::Middle);
            break;
        case '.':
            // Stands in for the pending-click timer firing, so the tests never wait for the real
            // double-click time.
            clicks.commitPendingClick();
            break;
        }
    }
}

} // namespace

TEST(TrayClicks, MeanWhatTheyMeanWhetherOrNotTheSingleClickWaits)
{
    // A Double with nothing waiting gives T then W, as "s.d" and the no-wait "sd" show, so the
    // first click's toggle is asked for once more. A right click is answered at once even while a
    // single waits: "sr." gives C before T.
    const struct
    {
        const char* what;
        bool defer;
        const char* script;
        const char* requests;
    } cases[] = {
        // Windows and XEmbed: a double-click is reported as single + double.
        {"single click", true, "s.", "T"},
        {"double click", true, "sd.", "W"},
        {"right click", true, "r", "C"},
        {"middle click", true, "m.", ""},
        {"two separate clicks", true, "s.s.", "TT"},
        {"second click before the time is up", true, "ss.", "TT"},
        {"double click, then a click", true, "sds.", "WT"},
        {"double after the wait ran out", true, "s.d", "TTW"},
        {"right click while a click waits", true, "sr.", "CT"},
        {"time running out with nothing waiting", true, "..", ""},
        // D-Bus hosts: no double-click ever comes, a click toggles at once.
        {"single click (no wait)", false, "s", "T"},
        {"two clicks (no wait)", false, "ss", "TT"},
        {"a double-click after all (no wait)", false, "sd", "TTW"},
        {"right click (no wait)", false, "r", "C"},
    };
    for (const auto& c : cases) {
        TrayClicks clicks;
        clicks.setDeferSingleClick(c.defer);
        Recorder recorder(clicks);
        play(clicks, c.script);
        EXPECT_EQ(recorder.log, c.requests) << c.what;
        // Every script must end with nothing waiting, so no toggle can fire later.
        EXPECT_FALSE(clicks.hasPendingClick()) << c.what;
    }
}

TEST(TrayClicks, ASingleClickWaitsForTheDoubleClickTime)
{
    TrayClicks clicks;
    Recorder recorder(clicks);
    EXPECT_TRUE(clicks.defersSingleClick());
    // The wait must be longer than the platform's double-click interval, so the host's double
    // report arrives while the single is still waiting.
    EXPECT_GT(clicks.deferral(), QGuiApplication::styleHints()->mouseDoubleClickInterval());
    clicks.clicked(TrayClick::Single);
    EXPECT_TRUE(clicks.hasPendingClick());
    EXPECT_EQ(recorder.log, "");
    auto* timer = clicks.findChild<QTimer*>(QStringLiteral("pendingClick"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), clicks.deferral());
    // The waiting single is held by a single-shot child timer; the Double stops that timer and
    // emits W instead of the toggle.
    clicks.clicked(TrayClick::Double);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(recorder.log, "W");
}

TEST(TrayClicks, TurningTheWaitOffLetsAWaitingClickThrough)
{
    TrayClicks clicks;
    Recorder recorder(clicks);
    clicks.clicked(TrayClick::Single);
    // Turning the wait off while a single is waiting emits its toggle at once rather than dropping
    // it.
    clicks.setDeferSingleClick(false);
    EXPECT_EQ(recorder.log, "T");
    EXPECT_FALSE(clicks.hasPendingClick());
}
