#include "FakeKGlobalAccel.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QRegularExpression>

namespace vernoa::test {

// KGlobalShortcutInfo as kglobalaccel marshals it: (ssssssaiai).
struct FakeShortcutInfo
{
    // The fields a test sets; operator<< adds the context pair and empty default keys, which
    // operator>> reads and discards.
    QString action, actionFriendly, component, componentFriendly;
    QList<int> keys;
};

// A QKeySequence as kglobalaccel marshals it: (ai) with its four keys, unused ones 0.
struct FakeKeySequence
{
    // One key per element; operator<< pads the list to four with zeros.
    QList<int> keys;
};

QDBusArgument& operator<<(QDBusArgument& arg, const FakeShortcutInfo& info)
{
    arg.beginStructure();
    arg << info.action << info.actionFriendly << info.component << info.componentFriendly
        << QStringLiteral("default") << QStringLiteral("Default Context") << info.keys
        << QList<int>();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, FakeShortcutInfo& info)
{
    QString context, contextFriendly;
    QList<int> defaults;
    arg.beginStructure();
    arg >> info.action >> info.actionFriendly >> info.component >> info.componentFriendly >>
        context >> contextFriendly >> info.keys >> defaults;
    arg.endStructure();
    return arg;
}

// Pads to the four keys the wire form carries: a single key k goes out as [k, 0, 0, 0].
QDBusArgument& operator<<(QDBusArgument& arg, const FakeKeySequence& sequence)
{
    QList<int> four = sequence.keys;
    while (four.size() < 4)
        four << 0;
    arg.beginStructure();
    arg << four;
    arg.endStructure();
    return arg;
}

// Keeps whatever length arrives, zeros included, which is why readers take keys.value(0).
const QDBusArgument& operator>>(const QDBusArgument& arg, FakeKeySequence& sequence)
{
    arg.beginStructure();
    arg >> sequence.keys;
    arg.endStructure();
    return arg;
}

} // namespace vernoa::test

// Needed for QVariant::fromValue and qdbus_cast on these types in the replies and signals below.
Q_DECLARE_METATYPE(vernoa::test::FakeShortcutInfo)
Q_DECLARE_METATYPE(vernoa::test::FakeKeySequence)

namespace vernoa::test {

namespace {
const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
// Root of the component objects; componentPath adds one child per component.
const QString kComponents = QStringLiteral("/component");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");

// setShortcut's flags.
constexpr uint kIsDefault = 1;
// kSetPresent marks an action as running; kNoAutoloading makes setShortcut assign the asked keys
// even to an action it already knows.
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;
} // namespace

FakeKGlobalAccel::FakeKGlobalAccel(const QDBusConnection& bus) : m_bus(bus)
{
    // Registers the types and their lists before any message can carry them.
    qDBusRegisterMetaType<FakeShortcutInfo>();
    qDBusRegisterMetaType<QList<FakeShortcutInfo>>();
    qDBusRegisterMetaType<FakeKeySequence>();
    qDBusRegisterMetaType<QList<FakeKeySequence>>();
}

FakeKGlobalAccel::~FakeKGlobalAccel()
{
    // Withdraws the objects and the service before stopping the thread, so no call arrives for an
    // object whose thread has ended.
    m_bus.unregisterObject(kPath);
    m_bus.unregisterObject(kComponents, QDBusConnection::UnregisterTree);
    m_bus.unregisterService(kService);
    m_thread.quit();
    m_thread.wait();
}

bool FakeKGlobalAccel::start()
{
    // Registered before the move, so that what the bus attaches to the object moves with it.
    if (!m_bus.registerVirtualObject(kPath, this, QDBusConnection::SingleNode) ||
        !m_bus.registerVirtualObject(kComponents, this, QDBusConnection::SubPath))
        return false;
    moveToThread(&m_thread);
    m_thread.start();
    // The name is claimed last, so a client that sees it can already reach both object paths.
    return m_bus.registerService(kService);
}

// Returns a copy made under the lock, never a reference into state the service thread changes.
FakeKGlobalAccel::Record FakeKGlobalAccel::record() const
{
    QMutexLocker lock(&m_mutex);
    return m_record;
}

QList<FakeKGlobalAccel::Action> FakeKGlobalAccel::actions() const
{
    QMutexLocker lock(&m_mutex);
    return m_actions;
}

void FakeKGlobalAccel::holdKey(const QString& component, const QString& componentFriendly,
                               const QString& action, const QString& actionFriendly, int key)
{
    // A present, non-fresh action of another component, so available() refuses its key to every
    // other component.
    keepAction({component, action, componentFriendly, actionFriendly, {key}, false, true});
}

void FakeKGlobalAccel::keepAction(const Action& action)
{
    QMutexLocker lock(&m_mutex);
    m_actions << action;
}

// Every character outside letters, digits and '_' becomes '_': "org.kde.a-b" gives
// "/component/org_kde_a_b".
QString FakeKGlobalAccel::componentPath(const QString& component)
{
    QString name = component;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return kComponents + QLatin1Char('/') + name;
}

// The caller holds m_mutex. The pointer stays valid only until m_actions next changes.
FakeKGlobalAccel::Action* FakeKGlobalAccel::find(const QString& component, const QString& name)
{
    for (Action& a : m_actions) {
        if (a.component == component && a.name == name)
            return &a;
    }
    return nullptr;
}

// The caller holds m_mutex. Keys of the asking component itself never count against it.
bool FakeKGlobalAccel::available(int key, const QString& component) const
{
    // Taken by another program's action, whether that program runs now or not.
    for (const Action& a : m_actions) {
        if (a.component != component && a.keys.contains(key))
            return false;
    }
    return true;
}

// The last present action holding the key wins; with none, nothing is sent. The signal goes out
// after the lock is released.
void FakeKGlobalAccel::send(int key, const QString& member, qlonglong time)
{
    QString component, action;
    {
        QMutexLocker lock(&m_mutex);
        for (const Action& a : std::as_const(m_actions)) {
            if (a.present && a.keys.contains(key)) {
                component = a.component;
                action = a.name;
            }
        }
    }
    if (component.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(componentPath(component), kComponentInterface, member);
    signal << component << action << time;
    m_bus.send(signal);
}

void FakeKGlobalAccel::press(int key)
{
    hold(key, 0);
}

// m_time only grows. hold(k, 2) sends presses at t, t+660 and t+700, then, if sendsReleases is
// set, a release at t+700.
void FakeKGlobalAccel::hold(int key, int repeats, qlonglong after)
{
    m_time += after;
    send(key, QStringLiteral("globalShortcutPressed"), m_time);
    // X11's default repeat: the first after 660 ms, then 25 a second.
    for (int i = 0; i < repeats; ++i) {
        m_time += i == 0 ? 660 : 40;
        send(key, QStringLiteral("globalShortcutPressed"), m_time);
    }
    if (sendsReleases)
        send(key, QStringLiteral("globalShortcutReleased"), m_time);
}

// actionId is [component, action]; an unknown action changes nothing and sends no signal. Only
// each sequence's first key counts, and keys other components hold are dropped. Clearing fresh
// makes a later setShortcut without kNoAutoloading keep these keys.
void FakeKGlobalAccel::assignInSettings(const QStringList& actionId,
                                        const QList<QList<int>>& sequences)
{
    QList<FakeKeySequence> given;
    QList<int> keys;
    {
        QMutexLocker lock(&m_mutex);
        Action* a = find(actionId.value(0), actionId.value(1));
        if (!a)
            return;
        for (const QList<int>& sequence : sequences) {
            if (!sequence.isEmpty() && available(sequence.constFirst(), a->component)) {
                given << FakeKeySequence{sequence};
                keys << sequence.constFirst();
            }
        }
        a->keys = keys;
        a->fresh = false;
    }
    QDBusMessage signal;
    // The older signal carries plain keys, the newer one key sequences, so a client can be tested
    // against either.
    if (changeSignalBefore590) {
        signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("yourShortcutGotChanged"));
        signal << actionId << QVariant::fromValue(keys);
    } else {
        signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("yourShortcutsChanged"));
        signal << actionId << QVariant::fromValue(given);
    }
    m_bus.send(signal);
}

// Introspection for the root path; every other path gets the component interface with its two
// signals.
QString FakeKGlobalAccel::introspect(const QString& path) const
{
    if (path == kPath) {
        return QStringLiteral(
            "<interface name=\"org.kde.KGlobalAccel\">"
            "<method name=\"doRegister\"><arg name=\"actionId\" type=\"as\" direction=\"in\"/>"
            "</method>"
            "<method name=\"getComponent\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"o\" direction=\"out\"/></method>"
            "<method name=\"setShortcut\"><arg type=\"as\" direction=\"in\"/>"
            "<arg type=\"ai\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
            "<arg type=\"ai\" direction=\"out\"/></method>"
            "<method name=\"unregister\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"b\" direction=\"out\"/></method>"
            "<method name=\"getGlobalShortcutsByKey\"><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"a(ssssssaiai)\" direction=\"out\"/></method>"
            "<signal name=\"yourShortcutGotChanged\"><arg type=\"as\"/><arg type=\"ai\"/>"
            "</signal>"
            "<signal name=\"yourShortcutsChanged\"><arg type=\"as\"/><arg type=\"a(ai)\"/>"
            "</signal>"
            "</interface>");
    }
    return QStringLiteral("<interface name=\"org.kde.kglobalaccel.Component\">"
                          "<signal name=\"globalShortcutPressed\"><arg type=\"s\"/>"
                          "<arg type=\"s\"/><arg type=\"x\"/></signal>"
                          "<signal name=\"globalShortcutReleased\"><arg type=\"s\"/>"
                          "<arg type=\"s\"/><arg type=\"x\"/></signal>"
                          "</interface>");
}

// The whole call runs under the lock. Every branch sends its own reply or error and returns true,
// so the bus never answers in its place.
bool FakeKGlobalAccel::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QString signature = message.signature();
    const QList<QVariant> args = message.arguments();
    QMutexLocker lock(&m_mutex);
    Record& r = m_record;
    // Records member(signature) in badCalls and answers InvalidArgs.
    auto wrongTypes = [&] {
        r.badCalls << member + QLatin1Char('(') + signature + QLatin1Char(')');
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                     QStringLiteral("wrong argument types")));
        return true;
    };
    auto expect = [&](const char* wanted) {
        return signature == QLatin1String(wanted);
    };
    // Methods exist only on the root path's interface; calls to component paths get UnknownMethod.
    if (message.path() != kPath || message.interface() != kInterface) {
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("no such method")));
        return true;
    }

    if (member == QLatin1String("doRegister")) {
        if (!expect("as"))
            return wrongTypes();
        r.calls << member;
        const QStringList id = args[0].toStringList();
        r.registeredIds << id;
        // Like kglobalaccel: an id without its four parts is ignored.
        if (id.size() >= 4) {
            if (Action* a = find(id[0], id[1])) {
                a->componentFriendly = id[2];
                a->friendly = id[3];
            } else {
                // A new action has no keys, is fresh and not present, until setShortcut gives it
                // keys.
                m_actions << Action{id[0], id[1], id[2], id[3], {}, true, false};
            }
        }
        connection.send(message.createReply());
        return true;
    }
    if (member == QLatin1String("getComponent")) {
        if (!expect("s"))
            return wrongTypes();
        r.calls << member;
        // Answers only for a component that has at least one action.
        for (const Action& a : std::as_const(m_actions)) {
            if (a.component == args[0].toString()) {
                connection.send(message.createReply(
                    QVariant::fromValue(QDBusObjectPath(componentPath(a.component)))));
                return true;
            }
        }
        connection.send(message.createErrorReply(
            QStringLiteral("org.kde.kglobalaccel.NoSuchComponent"),
            QStringLiteral("The component '%1' doesn't exist.").arg(args[0].toString())));
        return true;
    }
    // The methods of plain key codes, which kglobalacceld 6 built without the API deprecated
    // in 5.90 does not have.
    const bool keyCodes = member == QLatin1String("setShortcut") ||
                          member == QLatin1String("getGlobalShortcutsByKey");
    if (keyCodes && !deprecatedMethods) {
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("No such method '%1'").arg(member)));
        return true;
    }
    if (member == QLatin1String("setShortcut") || member == QLatin1String("setShortcutKeys")) {
        const bool sequences = member == QLatin1String("setShortcutKeys");
        if (!expect(sequences ? "asa(ai)u" : "asaiu"))
            return wrongTypes();
        r.calls << member;
        const QStringList id = args[0].toStringList();
        QList<int> keys;
        if (sequences) {
            for (const FakeKeySequence& sequence : qdbus_cast<QList<FakeKeySequence>>(args[1]))
                keys << sequence.keys.value(0);
        } else {
            keys = qdbus_cast<QList<int>>(args[1]);
        }
        const uint flags = args[2].toUInt();
        r.askedKeys = keys;
        r.askedFlags = flags;
        Action* a = find(id.value(0), id.value(1));
        QList<int> given;
        // kIsDefault echoes the keys without storing them. A known, non-fresh action without
        // kNoAutoloading keeps its stored keys. Otherwise each asked key is given if available and
        // 0 if not: asking [A, B] while another component holds B gives [A, 0] and stores [A]. An
        // unknown action gets an empty list.
        if (a && (flags & kIsDefault)) {
            given = keys;
        } else if (a && !(flags & kNoAutoloading) && !a->fresh) {
            // An action it knows keeps the keys it had.
            a->present = a->present || (flags & kSetPresent);
            given = a->keys;
        } else if (a) {
            for (int key : keys)
                given << (available(key, a->component) ? key : 0);
            a->keys = given;
            a->keys.removeAll(0);
            a->present = a->present || (flags & kSetPresent);
            a->fresh = false;
        }
        if (!sequences) {
            // 0 in place of a key it could not give.
            connection.send(message.createReply(QVariant::fromValue(given)));
            return true;
        }
        // The keys it gave, and no more.
        QList<FakeKeySequence> out;
        // Zeros are left out here, so the sequence form returns only keys actually given.
        for (int key : std::as_const(given)) {
            if (key)
                out << FakeKeySequence{{key}};
        }
        connection.send(message.createReply(QVariant::fromValue(out)));
        return true;
    }
    if (member == QLatin1String("unregister")) {
        if (!expect("ss"))
            return wrongTypes();
        r.calls << member;
        const qsizetype before = m_actions.size();
        m_actions.removeIf([&](const Action& a) {
            return a.component == args[0].toString() && a.name == args[1].toString();
        });
        // True only if some action was removed.
        connection.send(message.createReply(m_actions.size() != before));
        return true;
    }
    if (member == QLatin1String("getGlobalShortcutsByKey") ||
        member == QLatin1String("globalShortcutsByKey")) {
        const bool sequence = member == QLatin1String("globalShortcutsByKey");
        // The sequence form looks up only the sequence's first key.
        if (!expect(sequence ? "(ai)(i)" : "i"))
            return wrongTypes();
        r.calls << member;
        const int key =
            sequence ? qdbus_cast<FakeKeySequence>(args[0]).keys.value(0) : args[0].toInt();
        QList<FakeShortcutInfo> infos;
        for (const Action& a : std::as_const(m_actions)) {
            if (a.keys.contains(key))
                infos << FakeShortcutInfo{a.name, a.friendly, a.component, a.componentFriendly,
                                          a.keys};
        }
        connection.send(message.createReply(QVariant::fromValue(infos)));
        return true;
    }
    // Any other member gets UnknownMethod.
    connection.send(
        message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                 QStringLiteral("no such method")));
    return true;
}

} // namespace vernoa::test
