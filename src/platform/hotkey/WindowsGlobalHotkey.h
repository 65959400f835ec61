#pragma once

#include "GlobalHotkey.h"

#include <memory>

namespace vernoa {

class Win32Hotkey;

// The hotkey through RegisterHotKey. The combination is registered on a message-only window of
// the hotkey's own, made on the thread that creates the object, whose window procedure catches
// WM_HOTKEY: presses arrive whether the main window exists natively yet, is hidden or has no
// focus, and also while Windows runs a modal loop of its own (a window being moved), where
// messages without a window would be lost.
//
// A combination another program holds is reported as Taken, with a sentence saying so. Windows
// keeps no combination for itself the way X servers keep Ctrl+Alt+F1…F12, so none is refused
// before asking.
class WindowsGlobalHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    explicit WindowsGlobalHotkey(QObject* parent = nullptr);
    ~WindowsGlobalHotkey() override;

    QString backendName() const override;
    bool isSupported() const override;
    HotkeyResult unsupported() const override;
    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override;
    void unregisterHotkey() override;
    bool isRegistered() const override;
    // On Windows a key event's native virtual key is the virtual-key code itself.
    std::optional<int> virtualKeyOfNativeKey(quint32 nativeScanCode,
                                             quint32 nativeVirtualKey) const override;

private:
    void* m_window = nullptr; // HWND of the message-only window; null when it could not be made
    QString m_windowError;
    std::unique_ptr<Win32Hotkey> m_hotkey;
};

} // namespace vernoa
