#pragma once

// What the hotkey probes share: the words they print for an outcome, their lines on standard
// output, and their commands read from standard input a line at a time.
#include "platform/hotkey/GlobalHotkey.h"
#include "texts/HotkeyTexts.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>

namespace vernoa::probe {

inline const char* outcomeId(HotkeyOutcome outcome)
{
    switch (outcome) {
    case HotkeyOutcome::Registered:
        return "registered";
    case HotkeyOutcome::Pending:
        return "pending";
    case HotkeyOutcome::AwaitingUser:
        return "awaiting-user";
    case HotkeyOutcome::Taken:
        return "taken";
    case HotkeyOutcome::Reserved:
        return "reserved";
    case HotkeyOutcome::NoSuchKey:
        return "nosuchkey";
    case HotkeyOutcome::Unsupported:
        return "unsupported";
    case HotkeyOutcome::Failed:
        return "failed";
    }
    return "?";
}

// The message the program would show for a result: the refusal, or where to assign the key.
inline QString resultText(const HotkeyResult& result)
{
    return result.code == HotkeyOutcome::AwaitingUser ? texts::hotkeyNotice(result)
                                                      : texts::hotkeyRefusal(result);
}

// One line on standard output, there at once for the test that waits for it.
inline void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

// Standard input as it comes: each whole line, split at spaces, goes to `command`; the
// application quits when the input ends.
class CommandInput
{
public:
    CommandInput(QCoreApplication& app, std::function<void(const QStringList&)> command)
        : m_notifier(STDIN_FILENO, QSocketNotifier::Read), m_command(std::move(command))
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this, &app] {
            char chunk[512];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                app.quit();
                return;
            }
            m_pending.append(chunk, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = m_pending.find('\n')) != std::string::npos) {
                const QStringList words =
                    QString::fromStdString(m_pending.substr(0, end)).split(QLatin1Char(' '));
                m_pending.erase(0, end + 1);
                m_command(words);
            }
        });
    }

private:
    QSocketNotifier m_notifier;
    std::function<void(const QStringList&)> m_command;
    std::string m_pending;
};

} // namespace vernoa::probe
