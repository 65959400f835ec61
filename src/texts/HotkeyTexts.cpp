#include "HotkeyTexts.h"

namespace vernoa::texts {

} // namespace vernoa::texts
