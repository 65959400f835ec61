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
#include "HotkeyProbe.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"

#include <QGuiApplication>

using namespace vernoa;
using namespace vernoa::probe;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const HotkeySession session = describeHotkeySession();
    std::unique_ptr<GlobalHotkey> hotkey = createGlobalHotkey(session);

    QObject::connect(hotkey.get(), &GlobalHotkey::registrationChanged, [](const HotkeyResult& r) {
        say(QStringLiteral("changed %1 %2").arg(QLatin1String(outcomeId(r.code)), resultText(r)));
    });
    QObject::connect(
        hotkey.get(), &GlobalHotkey::combinationChanged,
        [](int virtualKey, HotkeyModifiers modifiers) {
            say(QStringLiteral("combination %1 %2").arg(virtualKey).arg(modifiers.toInt()));
        });

    CommandInput input(app, [&](const QStringList& words) {
        const QString command = words.value(0);
        if (command == QLatin1String("register")) {
            const HotkeyResult r = hotkey->registerHotkey(
                words.value(1).toInt(), HotkeyModifiers::fromInt(words.value(2).toInt()));
            say(QStringLiteral("result %1 %2")
                    .arg(QLatin1String(outcomeId(r.code)), resultText(r)));
        } else if (command == QLatin1String("unregister")) {
            hotkey->unregisterHotkey();
            say(QStringLiteral("unregistered"));
        } else if (command == QLatin1String("quit")) {
            app.quit();
        }
    });

    say(QStringLiteral("ready %1 %2")
            .arg(hotkeyBackendId(chooseHotkeyBackend(session)), hotkey->backendName()));
    const int rc = app.exec();
    hotkey.reset();
    return rc;
}
