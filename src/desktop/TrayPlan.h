#pragma once

#include <QString>

namespace vernoa {

// The facts about the session that decide how the tray icon is shown.
struct TraySession
{
    // QGuiApplication::platformName(): "xcb", "wayland", "windows", "offscreen", ...
    QString platformName;
    // An org.kde.StatusNotifierWatcher is on the session bus and says a host is registered:
    // exactly the test Qt makes before it exports the icon as a D-Bus StatusNotifierItem.
    bool statusNotifierHost = false;
};

enum class TrayPlan
{
    // An icon whose clicks arrive as Vernoa gives them meaning (Windows, the XEmbed trays): no
    // context menu, because the host would show it on the right click that changes the
    // wallpaper.
    ClickIcon,
    // A D-Bus StatusNotifierItem: hosts never report a double-click and mostly keep the right
    // click for a menu, so the icon carries a menu offering every action.
    MenuIcon,
    // No tray can show an icon now and none will without a StatusNotifierWatcher (Wayland
    // without a panel tray, GNOME without the AppIndicator extension): create nothing yet,
    // because Qt decides between the D-Bus and the XEmbed tray once per process.
    WaitForHost,
};

TrayPlan planTray(const TraySession& session);

// The session as it is now (asks the session bus; no bus means no StatusNotifierWatcher).
TraySession probeTraySession();

const char* trayPlanName(TrayPlan plan);

} // namespace vernoa
