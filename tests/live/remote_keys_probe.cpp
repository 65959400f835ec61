// Presses keys on GNOME Shell's Wayland desktop the way a remote-desktop client does, through
// Mutter's RemoteDesktop D-Bus API: there is no XTEST on Wayland, and this is the one way in
// that reaches the shell's own key handling (its grabs for the desktop's shortcuts).
// Usage: remote_keys_probe KEYSYM...   X keysyms, decimal or 0x-hex ("0xffe3 0xffc9" is
// Control_L, F12): each is pressed in order, then released in reverse order.
// Mutter ends a remote-desktop session when its client leaves the bus, so every call has to go
// over this one connection.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QStringList>

#include <cstdio>

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

// Calls the method and says what went wrong when it did; true when it answered.
bool call(const QDBusMessage& message, QDBusMessage* reply = nullptr)
{
    const QDBusMessage answer = QDBusConnection::sessionBus().call(message);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(message.member()),
                     qPrintable(answer.errorMessage()));
        return false;
    }
    if (reply)
        *reply = answer;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<uint> keysyms;
    for (const QString& argument : app.arguments().mid(1)) {
        bool ok = false;
        const uint keysym = argument.toUInt(&ok, 0);
        if (!ok) {
            std::fprintf(stderr, "not a keysym: %s\n", qPrintable(argument));
            return 2;
        }
        keysyms.append(keysym);
    }
    if (keysyms.isEmpty()) {
        std::fprintf(stderr, "usage: remote_keys_probe KEYSYM...\n");
        return 2;
    }

    QDBusMessage reply;
    if (!call(QDBusMessage::createMethodCall(kService,
                                             QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                             kService, QStringLiteral("CreateSession")),
              &reply))
        return 1;
    const QString session = reply.arguments().value(0).value<QDBusObjectPath>().path();
    const QString sessionInterface = kService + QStringLiteral(".Session");
    auto sessionCall = [&](const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(kService, session, sessionInterface, method);
        message.setArguments(arguments);
        return call(message);
    };
    if (!sessionCall(QStringLiteral("Start")))
        return 1;
    bool pressed = true;
    for (const uint keysym : keysyms)
        pressed = sessionCall(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true}) && pressed;
    for (auto it = keysyms.crbegin(); it != keysyms.crend(); ++it)
        pressed = sessionCall(QStringLiteral("NotifyKeyboardKeysym"), {*it, false}) && pressed;
    const bool stopped = sessionCall(QStringLiteral("Stop"));
    return pressed && stopped ? 0 : 1;
}
