#pragma once

#include "platform/hotkey/GlobalHotkey.h"

#include <deque>
#include <vector>

namespace vernoa::test {

// A hotkey mechanism that answers from a script and records what it was asked.
class FakeGlobalHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    struct Registration
    {
        int virtualKey;
        HotkeyModifiers modifiers;
    };

    bool supported = true;
    HotkeyReason unsupportedBecause = HotkeyReason::NoMechanism;
    std::deque<HotkeyResult> answers; // next answers of registerHotkey(); Registered when empty
    std::optional<int> nativeAnswer;  // what virtualKeyOfNativeKey() says

    std::vector<Registration> registrations;
    int unregistrations = 0;
    bool registered = false;

    QString backendName() const override { return QStringLiteral("fake"); }
    bool isSupported() const override { return supported; }
    HotkeyResult unsupported() const override
    {
        return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(), unsupportedBecause);
    }

    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override
    {
        registrations.push_back({virtualKey, modifiers});
        HotkeyResult answer = HotkeyResult::registered(backendName());
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        registered = answer.accepted();
        return answer;
    }
    void unregisterHotkey() override
    {
        ++unregistrations;
        registered = false;
    }
    bool isRegistered() const override { return registered; }
    std::optional<int> virtualKeyOfNativeKey(quint32, quint32) const override
    {
        return nativeAnswer;
    }

    // The desktop reports a press.
    void press() { emit activated(); }
    // The desktop answers a pending registration, or takes a registered one away.
    void answer(const HotkeyResult& result)
    {
        registered = result.ok();
        emit registrationChanged(result);
    }
    // The user assigned another key in the desktop's settings.
    void reassign(int virtualKey, HotkeyModifiers modifiers)
    {
        emit combinationChanged(virtualKey, modifiers);
    }
};

} // namespace vernoa::test
