#pragma once

#include <QString>

// The wallpaper's messages: why a picture could not be read, composed, written or shown.
namespace vernoa::texts {

} // namespace vernoa::texts
