/*
 * Passes hotkey state changes to the controller unless the controller made them itself. It also
 * routes hotkey presses to the change command and shows registration failures as error prompts.
 */
#include "HotkeyBinding.h"

#include "core/AppController.h"
#include "core/UserPrompts.h"
#include "desktop/hotkey/HotkeyController.h"

namespace vernoa {

HotkeyBinding::HotkeyBinding(HotkeyController* hotkey, UserPrompts* prompts, QObject* parent)
    : QObject(parent), m_hotkey(hotkey), m_prompts(prompts)
{
    connect(m_hotkey, &HotkeyController::stateChanged, this, &HotkeyBinding::forward);
    connect(m_hotkey, &HotkeyController::registrationFailed, this, [this](const QString& message) {
        m_prompts->showError(QStringLiteral("ヴェルノア"), message);
    });
}

void HotkeyBinding::attach(AppController* controller)
{
    m_controller = controller;
    connect(m_hotkey, &HotkeyController::changeRequested, controller, &AppController::changeNow);
}

void HotkeyBinding::setKeyText(const QString& keyText)
{
    // m_driving is set around each call, so a stateChanged emitted during it is not sent back to
    // the controller that made the change.
    m_driving = true;
    m_hotkey->setKeyText(keyText);
    m_driving = false;
}

void HotkeyBinding::setModifiers(bool ctrl, bool alt, bool shift)
{
    m_driving = true;
    m_hotkey->setModifiers(ctrl, alt, shift);
    m_driving = false;
}

bool HotkeyBinding::setEnabled(bool on)
{
    m_driving = true;
    const bool result = m_hotkey->setEnabled(on);
    m_driving = false;
    return result;
}

void HotkeyBinding::forward()
{
    // Before attach() there is no controller, so changes are dropped.
    if (m_driving || !m_controller)
        return;
    const HotkeyState& s = m_hotkey->state();
    m_controller->hotkeyChanged(s.keyText, s.ctrl, s.alt, s.shift, s.checked, s.editable);
}

} // namespace vernoa
