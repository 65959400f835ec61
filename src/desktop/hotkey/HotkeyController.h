#pragma once

#include "core/HotkeyPort.h"
#include "platform/hotkey/GlobalHotkey.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace vernoa {

// What the window shows of the hotkey: the field Text2, the boxes Check3(0) "ホットキーを使用
// する" and Check3(1..3) Ctrl, Alt, Shift. The window mirrors it after stateChanged().
struct HotkeyState
{
    // Before the settings are restored, the settings' defaults.
    QString keyText = AppSettings::byDefault().key; // Text2: the key's name
    bool ctrl = AppSettings::byDefault().ctrl;      // Check3(1)
    bool alt = AppSettings::byDefault().alt;        // Check3(2)
    bool shift = AppSettings::byDefault().shift;    // Check3(3)
    bool checked = false;                           // Check3(0): the hotkey is in use
    bool editable = true;      // Text2 and the three modifier boxes can be changed (false while on)
    bool pending = false;      // on, but the desktop has not answered yet
    QString lastError;         // the last failure told to the user; empty after a success
    bool supported = true;     // this session can have a global hotkey at all
    QString unsupportedReason; // … and why not, when it cannot

    bool operator==(const HotkeyState&) const = default;
};

// The modifiers the boxes stand for: m = Ctrl + 2 × Alt + 4 × Shift, each box counting 1 when
// checked, and m gives the MOD_* flags (Ctrl → MOD_CONTROL, Alt → MOD_ALT, Shift → MOD_SHIFT).
HotkeyModifiers hotkeyModifiers(bool ctrl, bool alt, bool shift);

// The hotkey's rules, without widgets: capturing a key press into the field, and turning the
// hotkey on and off.
//
// Turning on locks the field and the boxes, registers the combination and starts listening for
// its presses; turning off unlocks them, stops listening and gives the combination back.
// Registering and listening are always undone together, and never done twice. A combination
// that cannot be registered (taken by another program, kept by the system, a desktop without
// global hotkeys) is told to the user through registrationFailed(), and the box goes back off:
// a hotkey that would never fire is not shown as on. The user's choice stays on all the same,
// and is what the settings keep: another program holding the key at one start does not turn
// the hotkey off for good, and the next start tries again. Only turning it off changes that.
// A desktop that leaves the key to the user, to assign in its own settings, is no refusal: the
// user is told where through registrationNotice(), and the box stays on, pending, until the
// desktop reports the key.
class HotkeyController : public QObject, public HotkeyPort
{
    Q_OBJECT
public:
    // `hotkey` is the mechanism (GlobalHotkeyFactory.h); not owned, must outlive this.
    explicit HotkeyController(GlobalHotkey* hotkey, QObject* parent = nullptr);
    ~HotkeyController() override;

    const HotkeyState& state() const { return m_state; }

    // The key name and the boxes from the settings file. Start-up sets them before the
    // hotkey is turned on. Refused (false) while on: the field and boxes are locked then.
    bool setKeyText(const QString& keyText) override;
    bool setModifiers(bool ctrl, bool alt, bool shift) override;

    // Check3(0) set by the user or by code. Returns the box's state afterwards: false when
    // turning on failed.
    bool setEnabled(bool on) override;

    // The field, the boxes and the choice to use the hotkey (`enabled`, on also while the
    // combination cannot be had).
    HotkeySettings hotkeySettings() const override;

    // A key press in the field: the key's name goes into the field, and for any key but Shift,
    // Ctrl and Alt themselves the three boxes take the press's modifiers. The native codes of
    // the event let the platform name punctuation keys by the key rather than by the symbol
    // the shift state made of it. False when nothing changed (locked, or a key without a
    // name).
    bool captureKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0,
                    quint32 nativeVirtualKey = 0);

    // The combination the field and boxes describe.
    HotkeyModifiers modifiers() const;
    std::optional<int> virtualKey() const;

signals:
    void stateChanged();
    // The hotkey was pressed: change the wallpaper now, whether the window is shown or not.
    void changeRequested();
    // Turning on failed (or a registered hotkey was lost); the text is for a message box.
    void registrationFailed(const QString& message);
    // Not a failure: the desktop leaves the key to the user, in its own settings, and the text
    // (for a message box) says where. The box stays on and the hotkey pending until the
    // desktop reports the key.
    void registrationNotice(const QString& message);

private:
    void turnOn();
    void turnOff();
    void install();
    void uninstall();
    void onRegistrationChanged(const HotkeyResult& result);
    void onCombinationChanged(int virtualKey, HotkeyModifiers modifiers);
    void failWith(const QString& message);
    void update(const HotkeyState& next);

    GlobalHotkey* m_hotkey = nullptr;
    HotkeyState m_state;
    // The hotkey is wanted: turned on and not turned off since, whether or not it could be had.
    bool m_chosen = false;
    bool m_installed = false;
    QMetaObject::Connection m_receiver;
};

} // namespace vernoa
