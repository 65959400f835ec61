/*
 * Stands in for the desktop portal's global shortcut service on the given bus. start hangs the
 * object over the portal path and every path below it, moves it to its own thread and takes the
 * service name. From then on, handleMessage sorts each call by path, interface and member, checks
 * its D-Bus signature and records it under the mutex. It answers through respond, which sends both
 * the reply holding a Request path and that Request's Response signal. The only state carried
 * between calls is the handle of the last CreateSession, which BindShortcuts must name. The test
 * reads what was asked through record and plays the desktop with emitActivated and
 * emitShortcutsChanged.
 */
#include "FakeShortcutsPortal.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace vernoa::test {

namespace {
// handleMessage compares a message's path and interface against these exact strings, and kPath is
// also the prefix of every request and session path handed out.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

FakeShortcutsPortal::FakeShortcutsPortal(const QDBusConnection& bus) : m_bus(bus)
{
    // Registered so that QVariant::fromValue of a Shortcuts list marshals as a(sa{sv}), with each
    // pair as an (sa{sv}) structure, in respond and emitShortcutsChanged.
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<Shortcuts>();
}

FakeShortcutsPortal::~FakeShortcutsPortal()
{
    // The object tree and the name are dropped before the thread stops, so no call is dispatched
    // to an object whose thread has already quit.
    m_bus.unregisterObject(kPath, QDBusConnection::UnregisterTree);
    m_bus.unregisterService(kService);
    m_thread.quit();
    m_thread.wait();
}

bool FakeShortcutsPortal::start()
{
    // The session objects live below the portal's path. Registered before the move, so
    // that what the bus attaches to the object moves with it.
    if (!m_bus.registerVirtualObject(kPath, this, QDBusConnection::SubPath))
        return false;
    // After the move, handleMessage runs on m_thread, so a test blocked in a synchronous call on
    // the main thread still gets its answer.
    moveToThread(&m_thread);
    m_thread.start();
    // The name is taken last, once the object and its thread are ready; this returns false if the
    // name cannot be taken, for example when it is already owned on the bus.
    return m_bus.registerService(kService);
}

FakeShortcutsPortal::Record FakeShortcutsPortal::record() const
{
    // handleMessage writes m_record on the portal's thread under this mutex, so the test gets a
    // consistent copy.
    QMutexLocker lock(&m_mutex);
    return m_record;
}

QString FakeShortcutsPortal::introspect(const QString& path) const
{
    // Only the portal path describes its interface; session and request paths introspect as empty.
    // The signatures listed below are the same ones handleMessage checks.
    if (path != kPath)
        return {};
    return QStringLiteral(
        "<interface name=\"org.freedesktop.portal.GlobalShortcuts\">"
        "<method name=\"CreateSession\"><arg type=\"a{sv}\" direction=\"in\"/>"
        "<arg type=\"o\" direction=\"out\"/></method>"
        "<method name=\"BindShortcuts\"><arg type=\"o\" direction=\"in\"/>"
        "<arg type=\"a(sa{sv})\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/></method>"
        "<method name=\"ListShortcuts\"><arg type=\"o\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/></method>"
        "<signal name=\"Activated\"><arg type=\"o\"/><arg type=\"s\"/><arg type=\"t\"/>"
        "<arg type=\"a{sv}\"/></signal>"
        "<signal name=\"ShortcutsChanged\"><arg type=\"o\"/><arg type=\"a(sa{sv})\"/></signal>"
        "<property name=\"version\" type=\"u\" access=\"read\"/>"
        "</interface>");
}

QString FakeShortcutsPortal::requestPath(const QDBusMessage& call, const QString& token) const
{
    QString sender = call.service();
    // Turns a unique name such as ":1.42" into "1_42" by dropping the leading colon and replacing
    // dots, giving kPath + "/request/1_42/<token>".
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void FakeShortcutsPortal::respond(const QDBusMessage& call, const QDBusConnection& connection,
                                  const QString& token, uint response, const QVariantMap& results)
{
    const QString path = requestPath(call, token);
    // The method's own reply carries only the Request path; the outcome travels in the signal.
    const QDBusMessage reply = call.createReply(QVariant::fromValue(QDBusObjectPath(path)));
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    // The Response arguments are the code (u) and the results map (a{sv}). A response of 0 is
    // success and any other value is a failure or a cancellation.
    signal << response << results;
    if (responseBeforeReply) {
        connection.send(signal);
        connection.send(reply);
    } else {
        connection.send(reply);
        connection.send(signal);
    }
}

FakeShortcutsPortal::Shortcuts FakeShortcutsPortal::readShortcuts(const QVariant& argument)
{
    // Read by hand, element by element, so the test does not lean on the marshalling of the
    // code it tests.
    Shortcuts out;
    const QDBusArgument arg = argument.value<QDBusArgument>();
    // The argument arrives as an a(sa{sv}) QDBusArgument. Each element is a structure of id then
    // properties, and an empty array gives an empty list.
    arg.beginArray();
    while (!arg.atEnd()) {
        QString id;
        QVariantMap properties;
        arg.beginStructure();
        arg >> id >> properties;
        arg.endStructure();
        out.append({id, properties});
    }
    arg.endArray();
    return out;
}

bool FakeShortcutsPortal::handleMessage(const QDBusMessage& message,
                                        const QDBusConnection& connection)
{
    const QString member = message.member();
    const QString iface = message.interface();
    const QString signature = message.signature();
    const QList<QVariant> args = message.arguments();
    // The lock is held for the whole handler, so record() sees either none or all of a call's
    // effects.
    QMutexLocker lock(&m_mutex);
    Record& r = m_record;
    // Records the call as, for example, "BindShortcuts(oas)". It answers InvalidArgs and returns
    // true, so the call counts as handled and no second error goes out.
    auto wrongTypes = [&] {
        r.badCalls << member + QLatin1Char('(') + signature + QLatin1Char(')');
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                     QStringLiteral("wrong argument types")));
        return true;
    };

    // Below kPath only Session.Close is served. Its path is recorded without being compared to
    // sessionHandle, and anything else there is reported to Qt D-Bus as not handled.
    if (message.path() != kPath) {
        if (iface == kSession && member == QLatin1String("Close")) {
            r.calls << member;
            r.closedSessions << message.path();
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    // A Get call is not added to calls. Only the GlobalShortcuts "version" property exists; it is
    // wrapped in QDBusVariant so that the reply has the signature v.
    if (iface == kProperties && member == QLatin1String("Get")) {
        if (signature != QLatin1String("ss"))
            return wrongTypes();
        if (args[0].toString() == kShortcuts && args[1].toString() == QLatin1String("version")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                     QStringLiteral("no such property")));
        return true;
    }
    // When withRegistry is false, Register falls through to the interface check below and gets
    // UnknownMethod, as it would from a portal without the registry.
    if (iface == kRegistry && member == QLatin1String("Register") && withRegistry) {
        if (signature != QLatin1String("sa{sv}"))
            return wrongTypes();
        r.calls << member;
        r.registeredAppId = args[0].toString();
        connection.send(message.createReply());
        return true;
    }
    if (iface != kShortcuts) {
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("no such method")));
        return true;
    }
    // Builds the session handle the way requestPath builds a request path, but under "/session/".
    // For example, ":1.42" with token "s1" gives kPath/session/1_42/s1. Each CreateSession
    // replaces the handle kept from the previous one.
    if (member == QLatin1String("CreateSession")) {
        if (signature != QLatin1String("a{sv}"))
            return wrongTypes();
        r.calls << member;
        const QVariantMap options = qdbus_cast<QVariantMap>(args[0]);
        QString sender = message.service();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        r.sessionHandle = kPath + QStringLiteral("/session/") + sender + QLatin1Char('/') +
                          options.value(QStringLiteral("session_handle_token")).toString();
        // Typed "s", as the real portal answers it.
        respond(message, connection, options.value(QStringLiteral("handle_token")).toString(), 0,
                {{QStringLiteral("session_handle"), r.sessionHandle}});
        return true;
    }
    if (member == QLatin1String("ListShortcuts")) {
        if (signature != QLatin1String("oa{sv}"))
            return wrongTypes();
        r.calls << member;
        // No session check is made here: the scripted alreadyBound list is always returned with
        // success.
        const QVariantMap options = qdbus_cast<QVariantMap>(args[1]);
        respond(message, connection, options.value(QStringLiteral("handle_token")).toString(), 0,
                {{QStringLiteral("shortcuts"), QVariant::fromValue(alreadyBound)}});
        return true;
    }
    if (member == QLatin1String("BindShortcuts")) {
        if (signature != QLatin1String("oa(sa{sv})sa{sv}"))
            return wrongTypes();
        r.calls << member;
        // A session other than the last one created gets a NotFound error instead of a Request
        // path, and no Response signal follows.
        if (args[0].value<QDBusObjectPath>().path() != r.sessionHandle) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("no such session")));
            return true;
        }
        // The requested shortcuts and parent window are recorded even when the scripted response
        // cancels or fails.
        r.boundShortcuts = readShortcuts(args[1]);
        r.bindParentWindow = args[2].toString();
        const QVariantMap options = qdbus_cast<QVariantMap>(args[3]);
        Shortcuts bound;
        // Each requested id is echoed with its own description and the scripted
        // triggerDescription. With assignTrigger false, the list stays empty.
        if (assignTrigger) {
            for (const auto& s : r.boundShortcuts) {
                bound.append({s.first,
                              {{QStringLiteral("description"),
                                s.second.value(QStringLiteral("description"))},
                               {QStringLiteral("trigger_description"), triggerDescription}}});
            }
        }
        QVariantMap results;
        // A non-zero bindResponse gives a results map without a "shortcuts" entry.
        if (bindResponse == 0)
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
        respond(message, connection, options.value(QStringLiteral("handle_token")).toString(),
                bindResponse, results);
        return true;
    }
    // Any other member of the GlobalShortcuts interface gets UnknownMethod.
    connection.send(
        message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                 QStringLiteral("no such method")));
    return true;
}

void FakeShortcutsPortal::emitActivated(const QString& session, const QString& shortcutId)
{
    // Sent from the portal path with a fixed timestamp of 123456 and empty options. The session
    // path is the test's own and is not checked against the record.
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("Activated"));
    signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcutId
           << QVariant::fromValue(qulonglong(123456)) << QVariantMap();
    m_bus.send(signal);
}

void FakeShortcutsPortal::emitShortcutsChanged(const QString& session, const Shortcuts& shortcuts)
{
    // Sent on m_bus from the caller's thread, not from the portal's thread.
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("ShortcutsChanged"));
    signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(shortcuts);
    m_bus.send(signal);
}

} // namespace vernoa::test
