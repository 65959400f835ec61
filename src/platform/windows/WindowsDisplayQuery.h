#pragma once

#include "platform/DisplayQuery.h"

namespace vernoa {

// The primary display's mode as Windows reports it (EnumDisplaySettingsW): physical pixels and
// bits per pixel, whatever the scale factor. Where Windows has no display to report (a service
// session), QScreen's answer stands in.
class WindowsDisplayQuery : public DisplayQuery
{
public:
    DisplayMode current() const override;
    // Every monitor as Windows reports it, named as Qt names the screen ("\\.\DISPLAY2"), with
    // that screen's scale.
    QList<Monitor> monitors() const override;
};

} // namespace vernoa
