// The session probe where Qt has no D-Bus (Windows): no StatusNotifierWatcher can exist.
#include "TrayPlan.h"

#include <QGuiApplication>

namespace vernoa {

TraySession probeTraySession()
{
    return TraySession{QGuiApplication::platformName(), false};
}

} // namespace vernoa
