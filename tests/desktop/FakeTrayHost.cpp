#include "FakeTrayHost.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace vernoa::test {

namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
// Milliseconds allowed for each blocking call before it counts as failed.
constexpr int kCallTimeout = 5000;

// (ia{sv}av): an entry, its properties and its children, each child in a variant.
void readEntry(const QDBusArgument& in, MenuEntry& entry)
{
    in.beginStructure();
    in >> entry.id;
    in >> entry.properties;
    in.beginArray();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        MenuEntry c;
        readEntry(child.variant().value<QDBusArgument>(), c);
        entry.children << c;
    }
    in.endArray();
    in.endStructure();
}

// a(iiay): the item's pictures, ARGB32 in network byte order.
QList<QImage> readPixmaps(const QDBusArgument& in)
{
    QList<QImage> images;
    in.beginArray();
    while (!in.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        in.beginStructure();
        in >> width >> height >> bytes;
        in.endStructure();
        // A malformed picture is skipped: the byte count must be width × height × 4, for example
        // 1024 bytes for 16×16.
        if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto* p =
                    reinterpret_cast<const uchar*>(bytes.constData()) + 4 * (y * width + x);
                // The bytes come as alpha, red, green and blue, so p[0] is the alpha.
                image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
            }
        }
        images << image;
    }
    in.endArray();
    return images;
}

} // namespace

QString MenuEntry::label() const
{
    return properties.value(QStringLiteral("label")).toString();
}

bool MenuEntry::isSeparator() const
{
    return properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath)
{
    // An item names either its bus name (the default object path then) or its object path
    // (on the caller's connection).
    const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
    // When a path is given, the service is the sender's name taken from the incoming message.
    const QString service = isPath ? message().service() : serviceOrPath;
    const QString path = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
    m_items << service + path;
    // Every registration is listed, but only the first one sets the item the host talks to.
    if (m_service.isEmpty()) {
        m_service = service;
        m_path = path;
    }
    emit StatusNotifierItemRegistered(service + path);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}

uint FakeNotifications::Notify(const QString& appName, uint, const QString&, const QString& summary,
                               const QString& body, const QStringList&, const QVariantMap&, int)
{
    shown << Shown{appName, summary, body};
    // The count is returned as the id, so the first notification gets 1 and each later one a new
    // number.
    return uint(shown.size());
}

QStringList FakeNotifications::GetCapabilities()
{
    return {QStringLiteral("body")};
}

void FakeNotifications::CloseNotification(uint) {}

// The connection name contains the object's address, so two hosts in one process open distinct
// connections.
FakeTrayHost::FakeTrayHost(const QString& address)
    : m_name(QStringLiteral("vernoa-fake-tray-host-%1").arg(quintptr(this))),
      m_bus(QDBusConnection::connectToBus(address, m_name))
{
    // Without a connection the constructor returns before registering anything.
    if (!m_bus.isConnected())
        return;
    const auto exportAll = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                           QDBusConnection::ExportAllProperties;
    // The && chain stops at the first step that fails, so later objects and services are not
    // registered.
    m_ready =
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher, exportAll) &&
        m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications,
                             exportAll) &&
        m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeTrayHost::~FakeTrayHost()
{
    // The objects are unregistered before the named connection is closed.
    m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(m_name);
}

bool FakeTrayHost::itemOnBus()
{
    // The item must also still own its service on the bus, which shows whether the item process is
    // gone.
    return itemRegistered() && m_bus.interface()->isServiceRegistered(m_watcher.itemService());
}

// This needs an item to have registered, since the signals are matched on its service and path. It
// returns false if either connection fails.
bool FakeTrayHost::watchItemSignals()
{
    const QString service = m_watcher.itemService();
    const QString path = m_watcher.itemPath();
    return m_bus.connect(service, path, kItemInterface, QStringLiteral("NewToolTip"), this,
                         SLOT(onNewToolTip())) &&
           m_bus.connect(service, path, kItemInterface, QStringLiteral("NewIcon"), this,
                         SLOT(onNewIcon()));
}

QVariant FakeTrayHost::property(const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        m_watcher.itemService(), m_watcher.itemPath(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kItemInterface << name;
    const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui, kCallTimeout);
    // An error reply or an empty argument list gives an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString FakeTrayHost::toolTipTitle()
{
    // (sa(iiay)ss): icon name, icon pictures, title, text.
    const QVariant value = property(QStringLiteral("ToolTip"));
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument in = value.value<QDBusArgument>();
    QString iconName, title, text;
    in.beginStructure();
    in >> iconName;
    // The pictures are read and dropped only to move past them to the title.
    readPixmaps(in);
    in >> title >> text;
    in.endStructure();
    return title;
}

QString FakeTrayHost::menuPath()
{
    return property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

QImage FakeTrayHost::iconPixmap(int size)
{
    const QVariant value = property(QStringLiteral("IconPixmap"));
    if (!value.canConvert<QDBusArgument>())
        return {};
    // The first picture of the requested width is returned, or a null image if none matches.
    for (const QImage& image : readPixmaps(value.value<QDBusArgument>()))
        if (image.width() == size)
            return image;
    return {};
}

bool FakeTrayHost::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        m_watcher.itemService(), m_watcher.itemPath(), kItemInterface, method);
    message.setArguments(arguments);
    // An error reply or a timeout gives false.
    return m_bus.call(message, QDBus::BlockWithGui, kCallTimeout).type() ==
           QDBusMessage::ReplyMessage;
}

MenuEntry FakeTrayHost::menuLayout()
{
    QDBusMessage get = QDBusMessage::createMethodCall(m_watcher.itemService(), menuPath(),
                                                      kMenuInterface, QStringLiteral("GetLayout"));
    // Parent 0 asks for the root, depth -1 asks for all levels, and an empty list asks for every
    // property.
    get << 0 << -1 << QStringList();
    const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui, kCallTimeout);
    MenuEntry root;
    // The reply is the revision and the layout, so only a two-argument reply is read, taking the
    // second argument.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        readEntry(reply.arguments().at(1).value<QDBusArgument>(), root);
    return root;
}

bool FakeTrayHost::clickMenuEntry(int id)
{
    // What a panel sends when the user picks an entry of the item's menu.
    QDBusMessage event = QDBusMessage::createMethodCall(m_watcher.itemService(), menuPath(),
                                                        kMenuInterface, QStringLiteral("Event"));
    // The event's data is a variant holding 0, and its timestamp is 0.
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    return m_bus.call(event, QDBus::BlockWithGui, kCallTimeout).type() ==
           QDBusMessage::ReplyMessage;
}

} // namespace vernoa::test
