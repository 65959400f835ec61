#pragma once

#include "AppSettings.h"

#include <QString>

namespace vernoa {

// What the hotkey's field and boxes hold: the key's name (Text2), Ctrl, Alt, Shift
// (Check3(1..3)) and "ホットキーを使用する" (Check3(0)); until the settings are restored, their
// defaults.
struct HotkeySettings
{
    QString keyText = AppSettings::byDefault().key;
    bool ctrl = AppSettings::byDefault().ctrl;
    bool alt = AppSettings::byDefault().alt;
    bool shift = AppSettings::byDefault().shift;
    // The user's choice to use the hotkey; it stays on while the combination cannot be had.
    bool enabled = AppSettings::byDefault().enabled;
};

// The global hotkey as the start-up and shut-down drive it: the key and boxes restored from
// the settings, the box turned on or off, and what is to be written back. The desktop layer
// implements it and is the one owner of these values.
class HotkeyPort
{
public:
    virtual ~HotkeyPort() = default;
    virtual HotkeySettings hotkeySettings() const = 0;
    // The key and boxes can be set only while the hotkey is off; false when refused.
    virtual bool setKeyText(const QString& keyText) = 0;
    virtual bool setModifiers(bool ctrl, bool alt, bool shift) = 0;
    // Turns the hotkey on or off; returns whether the box is on afterwards (a combination that
    // cannot be registered leaves it off, and the user is told why, but the choice stays on).
    virtual bool setEnabled(bool on) = 0;
};

} // namespace vernoa
