#pragma once

#include "platform/hotkey/GlobalHotkey.h"

#include <QString>

// The hotkey's messages: refusals with their reason, guidance where the desktop binds the key.
namespace vernoa::texts {

// Why a combination cannot be, or can no longer be, the hotkey, and what to do; for a result
// that is not accepted(). A registration lost on trying again after the desktop or the keyboard
// changed says so first. Empty for a result without a reason.
QString hotkeyRefusal(const HotkeyResult& result);

// Where the user assigns the key, for an AwaitingUser result.
QString hotkeyNotice(const HotkeyResult& result);

// Why this session cannot have a global hotkey at all, with what to use instead: the
// desktop's own keyboard shortcuts running the change command. `result` is the mechanism's
// unsupported() answer; without a mechanism the session offers none.
QString hotkeyUnavailable(const HotkeyResult& result);
QString hotkeyUnavailable();

// The box was turned on while the field names no key.
QString hotkeyKeyMissing();

} // namespace vernoa::texts
