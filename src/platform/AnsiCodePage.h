#pragma once

#include "common/AnsiCodec.h"

namespace vernoa {

// The ANSI code page of Windows programs whose files Vernoa reads: the system's own on
// Windows, and code page 932 (Shift_JIS) elsewhere, since the program speaks Japanese.
const AnsiCodec& ansiCodePage();

} // namespace vernoa
