#pragma once

#include "GlobalHotkey.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QPair>
#include <QVariantMap>

namespace vernoa {

// The hotkey through the desktop portal's GlobalShortcuts interface (Wayland: KDE Plasma 5.27
// and later, GNOME 48 and later, Hyprland). The desktop owns the key: Vernoa proposes its
// combination as the preferred trigger, and the desktop may ask the user first or assign
// another one, so registering answers Pending and the outcome follows in
// registrationChanged().
//
// The steps, each a portal request answered by a Response signal: (the host registry learns
// the program's id), CreateSession, ListShortcuts, and BindShortcuts only when the session
// does not hold the shortcut already (binding shows the desktop's dialog each time). Presses
// arrive as the portal's Activated signal.
class PortalGlobalHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    using ShortcutList = QList<QPair<QString, QVariantMap>>;

    // appId is the program's desktop-file id; xdg-desktop-portal 1.21 and later refuse a
    // session to a program outside a sandbox that has not registered one. Empty: skipped.
    PortalGlobalHotkey(const QDBusConnection& bus, QString appId, QObject* parent = nullptr);
    ~PortalGlobalHotkey() override;

    // Whether the session bus offers GlobalShortcuts (version 1 or later).
    static bool isAvailable(const QDBusConnection& bus);
    // The id of Vernoa's one shortcut in the portal's session.
    static QString shortcutId();

    QString backendName() const override;
    bool isSupported() const override;
    QString unsupportedReason() const override;
    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override;
    void unregisterHotkey() override;
    bool isRegistered() const override { return m_step != Step::Idle; }

    // How the desktop describes the key it bound ("Ctrl+F12"), once bound; empty before.
    QString triggerDescription() const { return m_triggerDescription; }

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    enum class Step
    {
        Idle,
        Registering,
        CreatingSession,
        Listing,
        Binding,
        Bound,
    };

    void registerAppId();
    void createSession();
    void listShortcuts();
    void bindShortcuts();
    // Sends a portal request whose answer comes as Response on the request object; listens
    // there before sending, so a quick answer is not missed.
    void request(QDBusMessage call, const QString& token, Step step);
    bool listen(const QString& requestPath);
    void stopListening();
    void succeed(const QString& triggerDescription);
    void fail(const QString& reason);
    void closeSession();
    QString newToken() const;
    QString requestPath(const QString& token) const;
    static ShortcutList shortcutsFrom(const QVariant& value);

    QDBusConnection m_bus;
    QString m_appId;
    Step m_step = Step::Idle;
    // Only the reply to the latest call counts: a new call, its answer, a new registration and
    // unregistering all move it on, so an earlier reply finds it changed and is dropped.
    quint64 m_serial = 0;
    QString m_listeningPath;
    QString m_sessionHandle;
    bool m_activatedConnected = false;
    QString m_trigger;
    QString m_combination;
    QString m_triggerDescription;
};

} // namespace vernoa
