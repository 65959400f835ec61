// Holds the global hotkey the way Vernoa does in a session without X11 (offscreen here), with
// the backend the factory picks from the environment the test gives it: GIO settles its
// settings backend once per process, so each run against real dconf is a process of its own.
// Driven over standard input, one line each:
//
//   register <vk> <mods>  -> "result <outcome> <reason>"
//   unregister            -> "unregistered"
//   quit
// and, unprompted: "ready <backend id> <backend name>", "changed <outcome> <reason>",
// "combination <vk> <mods>".
#include "platform/hotkey/GlobalHotkeyFactory.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <iostream>
#include <string>
#include <unistd.h>

using namespace vernoa;

namespace {

const char* outcomeId(HotkeyOutcome outcome)
{
    switch (outcome) {
    case HotkeyOutcome::Registered:
        return "registered";
    case HotkeyOutcome::Pending:
        return "pending";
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

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const HotkeySession session = describeHotkeySession();
    std::unique_ptr<GlobalHotkey> hotkey = createGlobalHotkey(session);

    QObject::connect(hotkey.get(), &GlobalHotkey::registrationChanged, [](const HotkeyResult& r) {
        say(QStringLiteral("changed %1 %2").arg(QLatin1String(outcomeId(r.outcome)), r.reason));
    });
    QObject::connect(
        hotkey.get(), &GlobalHotkey::combinationChanged,
        [](int virtualKey, HotkeyModifiers modifiers) {
            say(QStringLiteral("combination %1 %2").arg(virtualKey).arg(modifiers.toInt()));
        });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const QStringList words =
                QString::fromStdString(pending.substr(0, end)).split(QLatin1Char(' '));
            pending.erase(0, end + 1);
            const QString command = words.value(0);
            if (command == QLatin1String("register")) {
                const HotkeyResult r = hotkey->registerHotkey(
                    words.value(1).toInt(), HotkeyModifiers::fromInt(words.value(2).toInt()));
                say(QStringLiteral("result %1 %2")
                        .arg(QLatin1String(outcomeId(r.outcome)), r.reason));
            } else if (command == QLatin1String("unregister")) {
                hotkey->unregisterHotkey();
                say(QStringLiteral("unregistered"));
            } else if (command == QLatin1String("quit")) {
                app.quit();
            }
        }
    });

    say(QStringLiteral("ready %1 %2")
            .arg(hotkeyBackendId(chooseHotkeyBackend(session)), hotkey->backendName()));
    const int rc = app.exec();
    hotkey.reset();
    return rc;
}
