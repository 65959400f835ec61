#pragma once

#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace vernoa {

// The modifiers of a hotkey. The values are those of the Windows MOD_* flags (MOD_ALT 1,
// MOD_CONTROL 2, MOD_SHIFT 4), so a combination means the same number on every platform.
enum class HotkeyModifier : unsigned
{
    None = 0x0,
    Alt = 0x1,
    Control = 0x2,
    Shift = 0x4,
};
Q_DECLARE_FLAGS(HotkeyModifiers, HotkeyModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(HotkeyModifiers)

// How a request to register a hotkey ended.
enum class HotkeyOutcome
{
    Registered, // presses reach the program from now on
    Pending,    // the desktop was asked; its answer comes through registrationChanged()
    // The desktop bound no key and leaves it to the user, in its own keyboard-shortcut
    // settings. Not a failure: the request stays open, presses arrive once a key is assigned
    // there, and registrationChanged() then reports Registered. The reason says what to do.
    AwaitingUser,
    Taken,       // another program holds the combination
    Reserved,    // the system keeps it for itself (Ctrl+Alt+F1…F12 switch virtual terminals)
    NoSuchKey,   // the key has no equivalent on this keyboard or desktop
    Unsupported, // this desktop offers no way to register a global hotkey
    Failed,      // the desktop refused or failed for another reason
};

// The outcome with a reason the user can read (Japanese, like the rest of the window).
struct HotkeyResult
{
    HotkeyOutcome outcome = HotkeyOutcome::Failed;
    QString backend; // the mechanism, e.g. "X11", for messages and logs
    QString reason;  // empty when registered or pending; what the user is to do when awaiting
                     // the user; otherwise what went wrong

    // Presses arrive now.
    bool ok() const { return outcome == HotkeyOutcome::Registered; }
    // Registered, or still waiting for the desktop or the user: not a failure (yet).
    bool accepted() const
    {
        return outcome == HotkeyOutcome::Registered || outcome == HotkeyOutcome::Pending ||
               outcome == HotkeyOutcome::AwaitingUser;
    }

    static HotkeyResult registered(const QString& backend);
    static HotkeyResult pending(const QString& backend);
    static HotkeyResult awaitingUser(const QString& backend, const QString& whatToDo);
    static HotkeyResult refused(HotkeyOutcome outcome, const QString& backend,
                                const QString& reason);
};

// A system-wide key combination that reaches the program whether its window is shown, hidden
// or without focus. One implementation per mechanism (an X11 key grab, the desktop portal, none);
// createGlobalHotkey() (GlobalHotkeyFactory.h) picks the one that works in this session.
//
// At most one combination is registered at a time; registering another replaces it. Presses
// are reported once each: a key held down and repeating by itself is one press.
class GlobalHotkey : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotkey() override = default;

    // A short name for the mechanism, as HotkeyResult::backend.
    virtual QString backendName() const = 0;

    // Whether registerHotkey() can work here at all. When false it always answers Unsupported,
    // and unsupportedReason() says why in words for the user.
    virtual bool isSupported() const = 0;
    virtual QString unsupportedReason() const { return {}; }

    // Registers virtualKey (a Windows virtual-key code, as Vernoa.ini stores it) with the
    // modifiers. A result that is not accepted() leaves nothing registered. Pending means the
    // desktop answers later, through registrationChanged().
    virtual HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) = 0;
    // Gives the combination back. Does nothing when none is registered.
    virtual void unregisterHotkey() = 0;
    // Registered or pending.
    virtual bool isRegistered() const = 0;

    // The virtual-key code of the physical key behind a key event (QKeyEvent::nativeScanCode(),
    // nativeVirtualKey()), read from the keyboard layout, where the mechanism knows the layout.
    // Used for keys whose Qt key code depends on the layout and the shift state ("!" is Shift+1
    // on one keyboard and not on another).
    virtual std::optional<int> virtualKeyOfNativeKey(quint32 nativeScanCode,
                                                     quint32 nativeVirtualKey) const
    {
        Q_UNUSED(nativeScanCode)
        Q_UNUSED(nativeVirtualKey)
        return std::nullopt;
    }

protected:
    // The answer every mechanism gives before trying: Unsupported where it cannot work here,
    // Reserved for a combination the system keeps for itself; nullopt when it may be tried.
    std::optional<HotkeyResult> refusalBeforeRegistering(int virtualKey,
                                                         HotkeyModifiers modifiers) const;

signals:
    // The combination was pressed. Always delivered from the event loop, never from inside the
    // handling of a native event, so a receiver may open dialogs.
    void activated();
    // A pending registration was answered, or a registered combination was lost (the keyboard
    // layout changed and the key could not be taken again). After a result that is not
    // accepted() nothing is registered any more; AwaitingUser keeps the request open.
    void registrationChanged(const vernoa::HotkeyResult& result);
    // The desktop now delivers presses of another combination: the user assigned or changed
    // the key in the desktop's own settings while the hotkey was registered. virtualKey and
    // modifiers are in the program's terms, as registerHotkey() takes them.
    void combinationChanged(int virtualKey, vernoa::HotkeyModifiers modifiers);
};

// "Ctrl+Alt+Shift+F12": the combination in the words of the window (its boxes and key names).
QString hotkeyDisplayText(int virtualKey, HotkeyModifiers modifiers);

// Ctrl+Alt+F1 … Ctrl+Alt+F12 switch virtual terminals: the X server and Wayland compositors
// act on them before any program sees them, so they can never be a hotkey.
bool isVirtualTerminalSwitch(int virtualKey, HotkeyModifiers modifiers);

// The reason text for a Reserved combination.
QString reservedCombinationReason(int virtualKey, HotkeyModifiers modifiers);

} // namespace vernoa

Q_DECLARE_METATYPE(vernoa::HotkeyResult)
Q_DECLARE_METATYPE(vernoa::HotkeyModifiers)
