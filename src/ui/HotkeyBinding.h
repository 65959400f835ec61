#pragma once

#include "core/HotkeyPort.h"

#include <QObject>

namespace vernoa {

class AppController;
class HotkeyController;
class UserPrompts;

// Joins the hotkey's rules to the controller: the controller drives it through HotkeyPort, and
// what changes on the hotkey's side (a captured key, a late refusal) flows back into the
// settings. A press runs the change command; a refusal is told to the user.
class HotkeyBinding : public QObject, public HotkeyPort
{
    Q_OBJECT
public:
    HotkeyBinding(HotkeyController* hotkey, UserPrompts* prompts, QObject* parent = nullptr);
    void attach(AppController* controller);
    HotkeyController* hotkey() const { return m_hotkey; }

    void setKeyText(const QString& keyText) override;
    void setModifiers(bool ctrl, bool alt, bool shift) override;
    bool setEnabled(bool on) override;

private:
    void forward();

    HotkeyController* m_hotkey;
    UserPrompts* m_prompts;
    AppController* m_controller = nullptr;
    bool m_driving = false; // the controller is changing the hotkey: it knows already
};

} // namespace vernoa
