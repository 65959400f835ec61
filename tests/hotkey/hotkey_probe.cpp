// A small program that holds the global hotkey the way Vernoa does: a QGuiApplication on the
// real X server the test started, with the backend the factory picks for the session. The test
// drives it over standard input and reads what happened on standard output, one line each:
//
//   register <vk> <mods>  -> "result <outcome> <reason>"
//   unregister            -> "unregistered"
//   native <keycode>      -> "native <virtual-key code or -1>"
//   sync <n>              -> "synced <n> presses=<k>" once every X event sent before it
//                            (key presses included) has been handled; k counts the raw key
//                            presses seen since the previous sync
//   quit
// and, unprompted: "ready <backend id> <backend name>", "activated",
// "changed <outcome> <reason>".
#include "HotkeyProbe.h"
#include "platform/hotkey/GlobalHotkeyFactory.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

using namespace vernoa;
using namespace vernoa::probe;

namespace {

// Sees X events before the hotkey does: counts raw key presses, and turns a property change on
// the root window into the answer of a sync.
class ProbeFilter : public QAbstractNativeEventFilter
{
public:
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t syncAtom = 0;
    std::deque<QString> pendingSyncs;
    int presses = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_KEY_PRESS)
            ++presses;
        if (kind == XCB_PROPERTY_NOTIFY) {
            auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->window == root && property->atom == syncAtom && !pendingSyncs.empty()) {
                const QString id = pendingSyncs.front();
                pendingSyncs.pop_front();
                const int seen = presses;
                presses = 0;
                // Queued like the hotkey's own work (activation, re-grab), so it is answered
                // after everything those events started.
                QMetaObject::invokeMethod(
                    qApp,
                    [id, seen] { say(QStringLiteral("synced %1 presses=%2").arg(id).arg(seen)); },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const HotkeySession session = describeHotkeySession();
    std::unique_ptr<GlobalHotkey> hotkey = createGlobalHotkey(session);

    ProbeFilter filter;
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (x11) {
        filter.connection = x11->connection();
        filter.root = xcb_setup_roots_iterator(xcb_get_setup(filter.connection)).data->root;
        static const char kAtom[] = "_VERNOA_PROBE_SYNC";
        auto* atom = xcb_intern_atom_reply(
            filter.connection, xcb_intern_atom(filter.connection, 0, std::strlen(kAtom), kAtom),
            nullptr);
        filter.syncAtom = atom ? atom->atom : 0;
        std::free(atom);
        // Property changes on the root window, in addition to what Qt listens to there.
        auto* attributes = xcb_get_window_attributes_reply(
            filter.connection, xcb_get_window_attributes(filter.connection, filter.root), nullptr);
        const std::uint32_t mask =
            (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(filter.connection, filter.root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(filter.connection);
    }
    app.installNativeEventFilter(&filter);

    QObject::connect(hotkey.get(), &GlobalHotkey::activated,
                     [] { say(QStringLiteral("activated")); });
    QObject::connect(hotkey.get(), &GlobalHotkey::registrationChanged, [](const HotkeyResult& r) {
        say(QStringLiteral("changed %1 %2").arg(QLatin1String(outcomeId(r.code)), resultText(r)));
    });

    CommandInput input(app, [&](const QStringList& words) {
        const QString command = words.value(0);
        if (command == QLatin1String("register")) {
            const HotkeyResult r = hotkey->registerHotkey(
                words.value(1).toInt(), HotkeyModifiers::fromInt(words.value(2).toInt()));
            // The probe's filter goes first again, so it still sees the presses the
            // hotkey takes for itself.
            app.removeNativeEventFilter(&filter);
            app.installNativeEventFilter(&filter);
            say(QStringLiteral("result %1 %2")
                    .arg(QLatin1String(outcomeId(r.code)), resultText(r)));
        } else if (command == QLatin1String("unregister")) {
            hotkey->unregisterHotkey();
            say(QStringLiteral("unregistered"));
        } else if (command == QLatin1String("native")) {
            const auto vk = hotkey->virtualKeyOfNativeKey(words.value(1).toUInt(), 0);
            say(QStringLiteral("native %1").arg(vk ? *vk : -1));
        } else if (command == QLatin1String("sync") && filter.connection) {
            filter.pendingSyncs.push_back(words.value(1));
            const QByteArray value = words.value(1).toLatin1();
            xcb_change_property(filter.connection, XCB_PROP_MODE_REPLACE, filter.root,
                                filter.syncAtom, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(value.size()), value.constData());
            xcb_flush(filter.connection);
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
