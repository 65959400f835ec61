#pragma once

#include "platform/Result.h"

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

// How a request to register a hotkey ended. Registered comes first: it is the success of
// Result, whose ok() means presses arrive now.
enum class HotkeyOutcome
{
    Registered, // presses reach the program from now on
    Pending,    // the desktop was asked; its answer comes through registrationChanged()
    // The desktop bound no key and leaves it to the user, in its own keyboard-shortcut
    // settings. Not a failure: the request stays open, presses arrive once a key is assigned
    // there, and registrationChanged() then reports Registered. The notice says what to do.
    AwaitingUser,
    Taken,       // another program holds the combination
    Reserved,    // the system keeps it for itself (Ctrl+Alt+F1…F12 switch virtual terminals)
    NoSuchKey,   // the key has no equivalent on this keyboard or desktop
    Unsupported, // this desktop offers no way to register a global hotkey
    Failed,      // the desktop refused or failed for another reason
};

// Why a request ended as it did, where the outcome alone does not say. The platform gives the
// code and the system's own words; the sentence the user reads is made from them by the texts
// module (texts/HotkeyTexts.h). The fields of HotkeyResult each reason uses are named beside it.
enum class HotkeyReason
{
    None, // registered or pending: nothing to tell

    // Any mechanism.
    ReservedCombination,  // Reserved: the system keeps it (combination)
    HeldByAnotherProgram, // Taken: an X11 grab or RegisterHotKey of another program (combination)

    // Unsupported: the session offers no way.
    NoMechanism,           // nothing in this session registers a global hotkey
    WaylandWithoutPortal,  // Wayland without the portal's GlobalShortcuts
    NoXServer,             // X11: no connection to the X server
    NoSessionBusForKde,    // KDE: no session bus
    NoSessionBusForPortal, // the portal: no session bus
    SchemaMissing,         // custom shortcut: systemText is the schema's id
    GioMissing,            // custom shortcut: GIO could not be loaded; systemText says why
    NoHotkeyWindow,        // Windows: no window for the messages; systemText says why

    // NoSuchKey: the key cannot be told to the mechanism.
    NoX11Key,            // no X11 keysym for it (combination)
    KeyNotOnKeyboard,    // X11: not on the current keyboard map (combination)
    NoKdeKey,            // KDE has no name for it (combination)
    KdeShiftedSymbol,    // KDE names Shift with a digit or symbol by another key (combination)
    NoPortalKey,         // no trigger for the portal (combination)
    NoCustomShortcutKey, // no accelerator for the desktop's settings (combination)
    KeyCodeUnusable,     // Windows: not a virtual-key code (combination: the code's number)

    // Failed, or Taken, with KDE's kglobalaccel.
    KGlobalAccelNoAnswer,    // a call failed (combination; systemText: the D-Bus error message)
    HeldByKdeAction,         // Taken (combination, holder: the component, holderAction)
    KGlobalAccelNotAssigned, // it gave no key and named no holder (combination)
    // The user changed the key in the desktop's settings (KDE).
    AssignmentRemoved,    // the key was taken off the action (combination: the one it had)
    ChangedToUnnamedKey,  // to a key the window cannot show (combination: the desktop's name)
    ChangedToKeySequence, // to several keys pressed one after the other

    // The desktop portal.
    PortalCallRefused,       // a call failed (combination; systemText: the D-Bus error message)
    PortalNoSession,         // CreateSession was refused
    PortalSessionMissing,    // … or answered without a session
    PortalCancelled,         // the user cancelled the binding (combination)
    PortalNotBound,          // the binding failed (combination)
    AssignInDesktopSettings, // AwaitingUser: the user assigns the key there (combination)

    // The desktop's custom keyboard shortcuts.
    HeldByDesktopShortcut, // Taken (combination; holder: the shortcut's name)
    SettingLocked,         // systemText: the schema's id; settingKey: its key
    NotStored,             // dconf dropped the write (combination)
    ShortcutRemoved,       // Vernoa's shortcut was deleted there (holder: its name)
    ShortcutKeyRemoved,    // … or its key taken off (holder: its name)

    // X11.
    ServerRefusedGrab, // an X error other than BadAccess (combination; systemText: the code)

    // Windows.
    NoWindow,         // the handle is no window of this process
    WindowHasHotkey,  // the window already holds a hotkey
    RegisterFailed,   // RegisterHotKey failed (combination; systemText: the system's message)
    ReceiverNotReady, // the window could not be hooked (systemText: the system's message)
};

// A registration held before was tried again and failed: what made it necessary.
enum class HotkeyRetry
{
    None,
    AfterServiceRestart, // KDE's kglobalaccel started again
    AfterKeyboardChange, // X11: the keyboard map changed
};

// How a request ended: the outcome (code), why, and the words of the system and the desktop
// the message needs. Nothing here is a sentence: texts::hotkeyRefusal() and
// texts::hotkeyNotice() make them.
struct [[nodiscard]] HotkeyResult : Result<HotkeyOutcome>
{
    // A result nobody filled in (a signal's argument that did not convert, say) is a failure,
    // never a registration.
    HotkeyResult() { code = HotkeyOutcome::Failed; }

    HotkeyReason reason = HotkeyReason::None;
    HotkeyRetry retriedAfter = HotkeyRetry::None;
    QString backend;      // the mechanism, e.g. "X11", for logs
    QString combination;  // the combination concerned, in the window's words ("Ctrl+F12")
    QString holder;       // who holds it, as the desktop names it; or Vernoa's own shortcut
    QString holderAction; // KDE: the holder's action, as System Settings shows it
    QString settingKey;   // a locked setting's key

    // Registered, or still waiting for the desktop or the user: not a failure (yet).
    bool accepted() const
    {
        return code == HotkeyOutcome::Registered || code == HotkeyOutcome::Pending ||
               code == HotkeyOutcome::AwaitingUser;
    }

    static HotkeyResult registered(const QString& backend);
    static HotkeyResult pending(const QString& backend);
    static HotkeyResult awaitingUser(const QString& backend, HotkeyReason reason,
                                     const QString& combination);
    static HotkeyResult refused(HotkeyOutcome outcome, const QString& backend, HotkeyReason reason,
                                const QString& combination = {}, const QString& systemText = {});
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
    // the answer unsupported() gives, which says why (NoMechanism unless the mechanism knows
    // better).
    virtual bool isSupported() const = 0;
    virtual HotkeyResult unsupported() const;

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

// The answer for a Reserved combination.
HotkeyResult reservedCombination(const QString& backend, int virtualKey, HotkeyModifiers modifiers);

} // namespace vernoa

Q_DECLARE_METATYPE(vernoa::HotkeyResult)
Q_DECLARE_METATYPE(vernoa::HotkeyModifiers)
