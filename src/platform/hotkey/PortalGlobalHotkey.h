#pragma once

#include "GlobalHotkey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QPair>
#include <QVariantMap>

#include <optional>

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
//
// A desktop may bind no key at all and leave it to the user in its own shortcut settings
// (Plasma 5.27 does). The session then stays open, the user is told where to assign the key
// (AwaitingUser), and the key counts as registered as soon as the desktop reports it, by
// ShortcutsChanged or by a first press; no restart is needed.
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
    // The last part of the session's object path, the same in every session.
    static QString sessionToken();

    // A combination in the program's terms.
    struct Combination
    {
        int virtualKey = 0;
        HotkeyModifiers modifiers;
        bool operator==(const Combination&) const = default;
    };
    // The combination a desktop's trigger description names: in its own words ("Ctrl+Alt+W",
    // as KDE writes them, read as a QKeySequence), in the shortcuts format the portal is given
    // ("CTRL+ALT+w", "SHIFT+Page_Up") or as a GTK accelerator ("<Control><Alt>w"). nullopt for
    // a trigger Vernoa cannot name: another modifier (Meta, Super), several keys, an unknown
    // key.
    static std::optional<Combination> combinationOfTrigger(const QString& trigger);

    QString backendName() const override;
    bool isSupported() const override;
    HotkeyResult unsupported() const override;
    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override;
    void unregisterHotkey() override;
    bool isRegistered() const override { return m_step != Step::Idle; }

    // How the desktop describes the key it bound ("Ctrl+F12"), once bound; empty before.
    QString triggerDescription() const { return m_triggerDescription; }

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onShortcutsChanged(const QDBusMessage& message);

private:
    enum class Step
    {
        Idle,
        Registering,
        CreatingSession,
        Listing,
        Binding,
        AwaitingUser, // bound without a key: the user assigns one in the desktop's settings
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
    void awaitUser();
    // The desktop reports the key it now delivers; the field follows where Vernoa can name it.
    void takeTrigger(const QString& triggerDescription);
    void fail(HotkeyReason reason, const QString& systemText = {});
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
    bool m_signalsConnected = false;
    Combination m_requested; // what the field and boxes hold, as the desktop last reported it
    QString m_trigger;
    QString m_combination;
    QString m_triggerDescription;
};

} // namespace vernoa
