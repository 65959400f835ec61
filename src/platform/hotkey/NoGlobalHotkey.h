#pragma once

#include "GlobalHotkey.h"

namespace vernoa {

// The hotkey where the desktop offers no way to have one: every registration answers
// Unsupported with the reason given at construction, so the user is told instead of seeing a
// hotkey that never fires.
class NoGlobalHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    explicit NoGlobalHotkey(HotkeyReason reason, QObject* parent = nullptr);

    QString backendName() const override;
    bool isSupported() const override { return false; }
    HotkeyResult unsupported() const override;
    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override;
    void unregisterHotkey() override {}
    bool isRegistered() const override { return false; }

private:
    HotkeyReason m_reason;
};

} // namespace vernoa
