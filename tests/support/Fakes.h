#pragma once

#include "core/Clock.h"
#include "core/HotkeyPort.h"
#include "core/UserPrompts.h"
#include "platform/DisplayQuery.h"
#include "platform/SystemColors.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace vernoa::test {

class FakeDisplay : public DisplayQuery
{
public:
    DisplayMode mode{1024, 768, 24, 1.0};
    // The monitors, the primary first; empty: the primary alone at `mode`'s size.
    QList<Monitor> screens;
    DisplayMode current() const override { return mode; }
    QList<Monitor> monitors() const override
    {
        return screens.isEmpty() ? DisplayQuery::monitors() : screens;
    }
};

class FakeClock : public Clock
{
public:
    QDateTime moment = QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0));
    QDateTime now() const override { return moment; }
};

// Answers questions from a script and records what was asked and shown.
class FakePrompts : public UserPrompts
{
public:
    std::deque<bool> answers;
    std::deque<Recovery> recoveries;
    std::function<void()> onQuestion;         // runs while a question is open
    std::function<void()> onError;            // runs while a message is shown
    std::deque<std::optional<QColor>> colors; // the colour dialog's answers (nullopt: cancel)
    QStringList questions;
    QStringList errors;

    bool askYesNo(const QString& title, const QString& text) override
    {
        questions << title + QLatin1Char('|') + text;
        if (onQuestion)
            onQuestion();
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    Recovery askAbortRetryIgnore(const QString& title, const QString& text) override
    {
        questions << title + QLatin1Char('|') + text;
        if (onQuestion)
            onQuestion();
        if (recoveries.empty())
            return Recovery::Abort;
        const Recovery answer = recoveries.front();
        recoveries.pop_front();
        return answer;
    }
    std::optional<QColor> pickColor(const QColor& initial) override
    {
        questions << QStringLiteral("colour|") + initial.name();
        if (colors.empty())
            return std::nullopt;
        const auto answer = colors.front();
        colors.pop_front();
        return answer;
    }
    void showError(const QString& title, const QString& text) override
    {
        errors << title + QLatin1Char('|') + text;
        if (onError)
            onError();
    }
};

// Holds the hotkey's field and boxes like the real one, records how it is driven and refuses
// registration when told to. `state.enabled` is the box; the settings get the user's choice,
// which a refusal leaves on.
class FakeHotkeyPort : public HotkeyPort
{
public:
    QStringList calls;
    bool refuse = false;
    HotkeySettings state;
    bool chosen = false;
    // Runs when a registration is refused, as the real hotkey tells its failure.
    std::function<void()> onRefusal;

    HotkeySettings hotkeySettings() const override
    {
        HotkeySettings settings = state;
        settings.enabled = chosen;
        return settings;
    }
    bool setKeyText(const QString& keyText) override
    {
        calls << "key " + keyText;
        if (state.enabled)
            return false;
        state.keyText = keyText;
        return true;
    }
    bool setModifiers(bool ctrl, bool alt, bool shift) override
    {
        calls << QStringLiteral("mods %1%2%3").arg(int(ctrl)).arg(int(alt)).arg(int(shift));
        if (state.enabled)
            return false;
        state.ctrl = ctrl;
        state.alt = alt;
        state.shift = shift;
        return true;
    }
    bool setEnabled(bool on) override
    {
        calls << QStringLiteral("enabled %1").arg(int(on));
        chosen = on;
        state.enabled = on && !refuse;
        if (on && refuse && onRefusal)
            onRefusal();
        return state.enabled;
    }
};

class FixedSystemColors : public SystemColors
{
public:
    QColor desktop = QColor(58, 110, 165);
    QColor systemColor(int index) const override { return index == 1 ? desktop : Qt::gray; }
};

} // namespace vernoa::test
