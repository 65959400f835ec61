#include "TrayPlan.h"

namespace vernoa {

TrayPlan planTray(const TraySession& session)
{
    // Explorer's notification area delivers every click and keeps the icon across restarts.
    if (session.platformName == QLatin1String("windows"))
        return TrayPlan::ClickIcon;
    if (session.statusNotifierHost)
        return TrayPlan::MenuIcon;
    // On X11 Qt falls back to the XEmbed tray protocol and docks the icon into any tray that
    // takes the _NET_SYSTEM_TRAY selection, also one started after Vernoa (Xfce, trayer,
    // lxpanel, tint2, KDE's xembedsniproxy, GNOME's AppIndicator extension).
    if (session.platformName == QLatin1String("xcb"))
        return TrayPlan::ClickIcon;
    return TrayPlan::WaitForHost;
}

const char* trayPlanName(TrayPlan plan)
{
    switch (plan) {
    case TrayPlan::ClickIcon:
        return "click-icon";
    case TrayPlan::MenuIcon:
        return "menu-icon";
    case TrayPlan::WaitForHost:
        return "wait-for-host";
    }
    return "?";
}

} // namespace vernoa
