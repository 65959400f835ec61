/*
 * Keeps the hotkey's window state and turns the user's choice into registering or giving back a
 * combination on the GlobalHotkey. Every change copies m_state, edits the copy and hands it to
 * update(), which emits stateChanged() only when something differs. setEnabled() records the
 * choice in m_chosen and runs turnOn() or turnOff(). turnOn() locks the field and registers; only
 * an accepted result leads to install(), which starts listening for presses, while failWith()
 * unlocks and reports. Later answers from the mechanism arrive in onRegistrationChanged() and
 * onCombinationChanged(), and both are ignored unless installed.
 */
#include "HotkeyController.h"

#include "common/KeyNames.h"
#include "platform/AnsiCodePage.h"
#include "platform/hotkey/QtKeyTranslation.h"
#include "texts/HotkeyTexts.h"

#include <QLoggingCategory>

#include <array>

namespace vernoa {

Q_LOGGING_CATEGORY(lcHotkey, "vernoa.desktop.hotkey", QtWarningMsg)

namespace {
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkAlt = 18;
} // namespace

HotkeyModifiers hotkeyModifiers(bool ctrl, bool alt, bool shift)
{
    // m is always 0..7, so the index below stays in bounds; for example Ctrl and Shift give 1 + 4
    // = 5, and kTable[5] is Shift | Control.
    const int m = (ctrl ? 1 : 0) + 2 * (alt ? 1 : 0) + 4 * (shift ? 1 : 0);
    using M = HotkeyModifier;
    // Entries ordered by m: bit 0 Ctrl, bit 1 Alt, bit 2 Shift.
    static const std::array<HotkeyModifiers, 8> kTable{
        HotkeyModifiers(M::None), HotkeyModifiers(M::Control),    HotkeyModifiers(M::Alt),
        M::Control | M::Alt,      HotkeyModifiers(M::Shift),      M::Shift | M::Control,
        M::Shift | M::Alt,        M::Shift | M::Control | M::Alt,
    };
    return kTable[static_cast<std::size_t>(m)];
}

HotkeyController::HotkeyController(GlobalHotkey* hotkey, QObject* parent)
    : QObject(parent), m_hotkey(hotkey)
{
    // Without a mechanism no signal is connected, and a later turnOn() fails with this reason.
    if (!m_hotkey) {
        m_state.supported = false;
        m_state.unsupportedReason = texts::hotkeyUnavailable();
        return;
    }
    m_state.supported = m_hotkey->isSupported();
    if (!m_state.supported)
        m_state.unsupportedReason = texts::hotkeyUnavailable(m_hotkey->unsupported());
    connect(m_hotkey, &GlobalHotkey::registrationChanged, this,
            &HotkeyController::onRegistrationChanged);
    connect(m_hotkey, &GlobalHotkey::combinationChanged, this,
            &HotkeyController::onCombinationChanged);
}

HotkeyController::~HotkeyController()
{
    if (m_installed)
        uninstall();
}

void HotkeyController::update(const HotkeyState& next)
{
    // The defaulted comparison covers every field, so a change that alters nothing emits no
    // stateChanged().
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

bool HotkeyController::setKeyText(const QString& keyText)
{
    // While the hotkey is on the combination is locked, so settings cannot change what is
    // registered.
    if (!m_state.editable)
        return false;
    HotkeyState next = m_state;
    next.keyText = keyText;
    update(next);
    return true;
}

bool HotkeyController::setModifiers(bool ctrl, bool alt, bool shift)
{
    if (!m_state.editable)
        return false;
    HotkeyState next = m_state;
    next.ctrl = ctrl;
    next.alt = alt;
    next.shift = shift;
    update(next);
    // A click on a modifier box runs the rule too; with the hotkey off that is the turning-off
    // branch, which has nothing to undo.
    return true;
}

HotkeySettings HotkeyController::hotkeySettings() const
{
    return {m_state.keyText, m_state.ctrl, m_state.alt, m_state.shift, m_chosen};
}

HotkeyModifiers HotkeyController::modifiers() const
{
    return hotkeyModifiers(m_state.ctrl, m_state.alt, m_state.shift);
}

std::optional<int> HotkeyController::virtualKey() const
{
    // The field's name is turned back into a key code through the same code page that named it; an
    // unknown name gives no code.
    const auto code = convertKey(m_state.keyText.toStdString(), &ansiCodePage());
    if (!code)
        return std::nullopt;
    return static_cast<int>(*code);
}

bool HotkeyController::captureKey(int qtKey, Qt::KeyboardModifiers modifiers,
                                  quint32 nativeScanCode, quint32 nativeVirtualKey)
{
    if (!m_state.editable)
        return false;
    // The context-menu key has no name in the key table: its code (93 on Windows) would come
    // out as the character of that code, "]", and the field would claim another key.
    if (qtKey == Qt::Key_Menu)
        return false;
    // Lookups in order: Qt's key with its modifiers, then the native codes through the mechanism,
    // then a US layout; the first answer wins.
    std::optional<int> vk = virtualKeyFromQtKey(qtKey, modifiers);
    // Punctuation: ask the keyboard layout which key it was, then fall back on a US keyboard.
    if (!vk && m_hotkey && (nativeScanCode || nativeVirtualKey))
        vk = m_hotkey->virtualKeyOfNativeKey(nativeScanCode, nativeVirtualKey);
    if (!vk)
        vk = usLayoutVirtualKeyFromQtKey(qtKey);
    if (!vk) {
        qCDebug(lcHotkey) << "no key code for Qt key" << Qt::hex << qtKey;
        return false;
    }
    // The code must also have a name, because the field stores names; a code without one changes
    // nothing.
    const std::string name = convertKey(static_cast<std::int16_t>(*vk), &ansiCodePage());
    if (name.empty())
        return false;

    HotkeyState next = m_state;
    // Pressing Shift, Ctrl or Alt alone makes that key the field's key and leaves the boxes as
    // they were, rather than setting them from the press's own flags.
    if (*vk != kVkShift && *vk != kVkControl && *vk != kVkAlt) {
        next.ctrl = modifiers.testFlag(Qt::ControlModifier);
        next.alt = modifiers.testFlag(Qt::AltModifier);
        next.shift = modifiers.testFlag(Qt::ShiftModifier);
    }
    next.keyText = QString::fromStdString(name);
    update(next);
    return true;
}

bool HotkeyController::setEnabled(bool on)
{
    // The choice is recorded before trying, so a failed turn-on still leaves hotkeySettings()
    // reporting it as enabled.
    m_chosen = on;
    if (on)
        turnOn();
    else
        turnOff();
    // failWith() clears checked, so a failed turn-on returns false here.
    return m_state.checked;
}

void HotkeyController::turnOn()
{
    if (m_installed)
        return; // already on: never registered or listened twice
    HotkeyState next = m_state;
    next.checked = true;
    // The box shows checked and locked before registering; every failure below goes through
    // failWith(), which undoes both.
    next.editable = false;
    update(next);

    if (!m_hotkey) {
        failWith(m_state.unsupportedReason);
        return;
    }
    const std::optional<int> vk = virtualKey();
    // A key code of 0 counts as no key.
    if (!vk || *vk == 0) {
        failWith(texts::hotkeyKeyMissing());
        return;
    }
    const HotkeyResult result = m_hotkey->registerHotkey(*vk, modifiers());
    qCDebug(lcHotkey) << "register" << hotkeyDisplayText(*vk, modifiers()) << "->"
                      << int(result.code) << int(result.reason) << result.systemText;
    // accepted() covers answers that are still waiting; only ok() means registered, so the box
    // stays on with pending set until the desktop answers.
    if (!result.accepted()) {
        failWith(texts::hotkeyRefusal(result));
        return;
    }
    install();
    next = m_state;
    next.pending = !result.ok();
    if (result.ok())
        next.lastError.clear();
    update(next);
    if (result.code == HotkeyOutcome::AwaitingUser)
        emit registrationNotice(texts::hotkeyNotice(result));
}

void HotkeyController::turnOff()
{
    // Only an installed hotkey is given back, so unregisterHotkey() is never called for one that
    // was not registered. lastError is left as it was.
    if (m_installed)
        uninstall();
    HotkeyState next = m_state;
    next.checked = false;
    next.editable = true;
    next.pending = false;
    update(next);
}

void HotkeyController::install()
{
    // The connection is kept so uninstall() removes exactly this one and the other signal
    // connections stay.
    m_receiver =
        connect(m_hotkey, &GlobalHotkey::activated, this, &HotkeyController::changeRequested);
    m_installed = true;
}

void HotkeyController::uninstall()
{
    // install() only runs after the null check in turnOn(), so m_hotkey is set whenever this is
    // reached.
    disconnect(m_receiver);
    m_hotkey->unregisterHotkey();
    m_installed = false;
}

void HotkeyController::onRegistrationChanged(const HotkeyResult& result)
{
    // Answers arriving after turning off, or for a failed turn-on, are dropped.
    if (!m_installed)
        return;
    if (result.ok()) {
        HotkeyState next = m_state;
        next.pending = false;
        next.lastError.clear();
        update(next);
        return;
    }
    // Still waiting: nothing to show yet.
    if (result.code == HotkeyOutcome::Pending)
        return;
    if (result.code == HotkeyOutcome::AwaitingUser) {
        // Still wanted and still asked for: the user is told what to do, and nothing is given
        // back, so the key works as soon as it is assigned.
        HotkeyState next = m_state;
        next.pending = true;
        next.lastError.clear();
        update(next);
        emit registrationNotice(texts::hotkeyNotice(result));
        return;
    }
    // Any other outcome means the registration was lost: listening stops, the box goes off and the
    // user is told, while m_chosen stays true so the settings keep the choice.
    uninstall();
    failWith(texts::hotkeyRefusal(result));
}

void HotkeyController::onCombinationChanged(int virtualKey, HotkeyModifiers modifiers)
{
    if (!m_installed)
        return;
    // The field and the boxes show the combination that works now, and the settings keep it.
    const std::string name = convertKey(static_cast<std::int16_t>(virtualKey), &ansiCodePage());
    // A key the code page cannot name leaves the field and boxes on the previous combination.
    if (name.empty()) {
        qCDebug(lcHotkey) << "the desktop assigned a key without a name:" << virtualKey;
        return;
    }
    HotkeyState next = m_state;
    next.keyText = QString::fromStdString(name);
    next.ctrl = modifiers.testFlag(HotkeyModifier::Control);
    next.alt = modifiers.testFlag(HotkeyModifier::Alt);
    next.shift = modifiers.testFlag(HotkeyModifier::Shift);
    next.pending = false;
    next.lastError.clear();
    update(next);
}

void HotkeyController::failWith(const QString& message)
{
    // Leaves m_installed alone: callers that had installed uninstall() first.
    HotkeyState next = m_state;
    next.checked = false;
    next.editable = true;
    next.pending = false;
    next.lastError = message;
    update(next);
    emit registrationFailed(message);
}

} // namespace vernoa
