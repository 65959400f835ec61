#pragma once

#include <QString>

namespace vernoa {

// The global hotkey as the controller drives it: the key and boxes restored from the settings,
// and the "ホットキーを使用する" box turned on or off. The desktop layer implements it.
class HotkeyPort
{
public:
    virtual ~HotkeyPort() = default;
    virtual void setKeyText(const QString& keyText) = 0;
    virtual void setModifiers(bool ctrl, bool alt, bool shift) = 0;
    // Turns the hotkey on or off; returns whether the box is on afterwards (a combination that
    // cannot be registered leaves it off, and the user is told why).
    virtual bool setEnabled(bool on) = 0;
};

} // namespace vernoa
