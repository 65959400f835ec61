#pragma once

#include "GlobalHotkey.h"
#include "KeyRepeatFilter.h"
#include "X11ModifierMap.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <vector>

typedef struct _XCBKeySymbols xcb_key_symbols_t;

namespace vernoa {

// The hotkey as a passive key grab on the X root window, on Qt's own X connection, so presses
// arrive through Qt's event reader whatever window has the focus.
//
// The grab covers every Caps Lock / Num Lock / Scroll Lock state; a combination another client
// already grabbed comes back from the server as BadAccess and is reported as Taken, and the
// virtual-terminal keys the server acts on itself as Reserved. When the keyboard map changes the
// key is looked up and grabbed again. Only valid on an X11 session: under Wayland the same grab
// succeeds on XWayland but fires only while an X11 window has the focus, so the factory never
// chooses it there.
class X11GlobalHotkey : public GlobalHotkey, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Uses the X connection of the running QGuiApplication; unsupported without one.
    explicit X11GlobalHotkey(QObject* parent = nullptr);
    ~X11GlobalHotkey() override;

    QString backendName() const override;
    bool isSupported() const override;
    HotkeyResult unsupported() const override;
    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override;
    void unregisterHotkey() override;
    bool isRegistered() const override { return m_registered; }
    std::optional<int> virtualKeyOfNativeKey(quint32 nativeScanCode,
                                             quint32 nativeVirtualKey) const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The keys and modifier states one registration holds.
    struct Grab
    {
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t modifiers = 0;
        std::vector<std::uint16_t> locks;
        std::uint16_t lockBits = 0;

        bool operator==(const Grab&) const = default;
    };

    void loadKeyboard() const;
    // Finds the keys for the combination in the current keyboard map.
    HotkeyResult plan(int virtualKey, HotkeyModifiers modifiers, Grab& grab) const;
    // Takes every key and lock state of the grab, or none of them.
    HotkeyResult take(int virtualKey, HotkeyModifiers modifiers, const Grab& grab);
    void release(const Grab& grab);
    void scheduleRegrab();
    void regrab();
    void stopListening();
    bool isGrabbedKeycode(xcb_keycode_t keycode) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_xkbEventBase = 0; // 0 when the server has no XKB
    mutable xcb_key_symbols_t* m_symbols = nullptr;
    mutable X11ModifierMasks m_masks;

    bool m_registered = false;
    bool m_listening = false;
    bool m_regrabQueued = false;
    int m_virtualKey = 0;
    HotkeyModifiers m_modifiers;
    Grab m_grab;
    KeyRepeatFilter m_repeat;
};

} // namespace vernoa
