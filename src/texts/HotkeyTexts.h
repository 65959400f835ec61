#pragma once

#include <QString>

// The hotkey's messages: refusals with their reason, guidance where the desktop binds the key.
namespace vernoa::texts {

} // namespace vernoa::texts
