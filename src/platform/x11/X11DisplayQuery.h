#pragma once

#include "platform/DisplayQuery.h"

namespace vernoa {

// The size of the primary monitor (else the first) through RandR on Qt's own X connection; the
// root window's size when RandR reports no monitor.
class X11DisplayQuery : public DisplayQuery
{
public:
    DisplayMode current() const override;
};

} // namespace vernoa
