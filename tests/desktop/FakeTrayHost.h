#pragma once

// A StatusNotifierWatcher with a host, and a notification server, as a desktop panel offers
// them, on a private bus. The program under test finds them there exactly as it would find
// Plasma's or Xfce's; the test then acts as the panel: it reads the item's properties, clicks
// it, opens its menu and picks entries.
#include <QDBusConnection>
#include <QDBusContext>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vernoa::test {

class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList registeredItems() const { return m_items; }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // The bus name of the first item that registered, and its object path.
    QString itemService() const { return m_service; }
    QString itemPath() const { return m_path; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QStringList m_items;
    QString m_service;
    QString m_path;
};

class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString appName, summary, body;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
};

// One entry of a DBusMenu layout.
struct MenuEntry
{
    int id = 0;
    QVariantMap properties;
    QList<MenuEntry> children;
    QString label() const;
    bool isSeparator() const;
};

// The panel's side of the conversation with one StatusNotifierItem.
class FakeTrayHost : public QObject
{
    Q_OBJECT
public:
    // Connects to the bus at `address` and puts the watcher and the notification server on it.
    explicit FakeTrayHost(const QString& address);
    ~FakeTrayHost() override;
    bool isReady() const { return m_ready; }
    QDBusConnection& bus() { return m_bus; }
    FakeStatusNotifierWatcher& watcher() { return m_watcher; }
    FakeNotifications& notifications() { return m_notifications; }

    bool itemRegistered() const { return !m_watcher.itemService().isEmpty(); }
    bool itemOnBus();
    // Counts the item's NewToolTip and NewIcon signals from now on.
    bool watchItemSignals();
    int newToolTips() const { return m_newToolTips; }
    int newIcons() const { return m_newIcons; }

    QVariant property(const QString& name);
    QString toolTipTitle();
    QString menuPath();
    // The item's picture of the given size (ARGB32), or a null image.
    QImage iconPixmap(int size);

    bool call(const QString& method, const QVariantList& arguments);
    MenuEntry menuLayout();
    bool clickMenuEntry(int id);

private slots:
    void onNewToolTip() { ++m_newToolTips; }
    void onNewIcon() { ++m_newIcons; }

private:
    QString m_name;
    QDBusConnection m_bus;
    FakeStatusNotifierWatcher m_watcher;
    FakeNotifications m_notifications;
    bool m_ready = false;
    int m_newToolTips = 0;
    int m_newIcons = 0;
};

} // namespace vernoa::test
