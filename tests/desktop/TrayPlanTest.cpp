/*
 * Checks planTray against a table of platform names and StatusNotifier host presence; a failing
 * row prints its inputs and the expected plan's name.
 */
#include "desktop/TrayPlan.h"

#include <gtest/gtest.h>

using namespace vernoa;

TEST(TrayPlan, FollowsWhatEachTrayHostDelivers)
{
    const struct
    {
        const char* platform;
        bool statusNotifierHost;
        TrayPlan plan;
    } cases[] = {
        {"windows", false, TrayPlan::ClickIcon},     {"windows", true, TrayPlan::ClickIcon},
        {"xcb", false, TrayPlan::ClickIcon},         {"xcb", true, TrayPlan::MenuIcon},
        {"wayland", true, TrayPlan::MenuIcon},       {"wayland", false, TrayPlan::WaitForHost},
        {"offscreen", false, TrayPlan::WaitForHost}, {"", false, TrayPlan::WaitForHost},
    };
    // An empty platform name falls to WaitForHost, as offscreen does; MenuIcon comes only from xcb
    // or wayland with a host.
    for (const auto& c : cases)
        EXPECT_EQ(planTray({QString::fromLatin1(c.platform), c.statusNotifierHost}), c.plan)
            << c.platform << ' ' << c.statusNotifierHost << " -> " << trayPlanName(c.plan);
}
