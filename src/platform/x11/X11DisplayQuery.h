#pragma once

#include "platform/DisplayQuery.h"

namespace vernoa {

// The exact mode of the primary output through RandR on Qt's own X connection; the root
// window's size when RandR names no primary output with a mode.
class X11DisplayQuery : public DisplayQuery
{
public:
    DisplayMode current() const override;
};

} // namespace vernoa
