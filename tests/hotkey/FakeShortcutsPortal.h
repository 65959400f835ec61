#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace vernoa::test {

// org.freedesktop.portal.Desktop with the GlobalShortcuts interface (version 1) and the host
// registry, as xdg-desktop-portal presents them on the session bus: every call is answered
// with a Request object path, and the result follows as that object's Response signal. The
// arguments are checked against the interface's D-Bus signatures; a call with other types is
// answered with InvalidArgs, as the real portal would.
//
// It answers from a thread of its own, like the separate process the real portal is, so the
// code under test may wait for it with blocking calls.
class FakeShortcutsPortal : public QDBusVirtualObject
{
    Q_OBJECT
public:
    using Shortcuts = QList<QPair<QString, QVariantMap>>;

    explicit FakeShortcutsPortal(const QDBusConnection& bus);
    ~FakeShortcutsPortal() override;

    // Takes the portal's name and object on the bus and starts answering. The script below
    // is set before.
    bool start();

    // Script.
    bool withRegistry = true;  // portals before 1.21 have no host registry
    Shortcuts alreadyBound;    // what ListShortcuts finds from an earlier run
    uint bindResponse = 0;     // 0 success, 1 cancelled by the user, 2 other
    bool assignTrigger = true; // false: the desktop binds none of the shortcuts, and answers
                               // an empty list (Plasma 5.27 leaves the key to the user)
    QString triggerDescription = QStringLiteral("Ctrl+F12");
    // The Response signal goes out before the method's reply. The bus keeps the order, so the
    // caller sees the answer of a request before the request's own reply, as it may when its
    // event loop is busy.
    bool responseBeforeReply = false;

    // What the portal was asked.
    struct Record
    {
        QStringList calls;    // method names, in order
        QStringList badCalls; // "Method(signature)" of calls with wrong argument types
        QString registeredAppId;
        QString sessionHandle;    // of the last CreateSession
        Shortcuts boundShortcuts; // the shortcuts of the last BindShortcuts
        QString bindParentWindow;
        QStringList closedSessions;
    };
    Record record() const;

    // The desktop reports a press.
    void emitActivated(const QString& session, const QString& shortcutId);
    // The user assigned or changed keys in the desktop's settings: the session's shortcuts,
    // each with its trigger_description.
    void emitShortcutsChanged(const QString& session, const Shortcuts& shortcuts);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QString requestPath(const QDBusMessage& call, const QString& token) const;
    void respond(const QDBusMessage& call, const QDBusConnection& connection, const QString& token,
                 uint response, const QVariantMap& results);
    static Shortcuts readShortcuts(const QVariant& argument);

    QDBusConnection m_bus;
    QThread m_thread;
    mutable QMutex m_mutex;
    Record m_record;
};

} // namespace vernoa::test
