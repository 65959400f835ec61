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
};

} // namespace vernoa
