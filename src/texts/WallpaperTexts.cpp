#include "WallpaperTexts.h"

namespace vernoa::texts {

} // namespace vernoa::texts
