#pragma once

#include "GlobalHotkey.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// GIO's types, declared as GIO declares them: its headers use "signals" as a name, which Qt's
// headers turn into a keyword, so they are only included by the .cpp.
typedef struct _GSettings GSettings;
typedef struct _GSettingsBackend GSettingsBackend;
typedef struct _GSettingsSchemaSource GSettingsSchemaSource;

namespace vernoa {

// Where the desktop's shortcuts are kept; the defaults are the session's own. Tests give a
// memory backend, or schemas of their own to stand for a desktop that lacks them.
struct CustomShortcutStore
{
    GSettingsBackend* backend = nullptr;      // null: the session's (dconf)
    GSettingsSchemaSource* schemas = nullptr; // null: the installed schemas
};

// The hotkey as one of the desktop's own custom keyboard shortcuts, kept in GSettings: GNOME
// (and the desktops that run its settings daemon: Ubuntu, Unity, Budgie, GNOME Flashback) and
// Cinnamon. Where no program may grab keys itself (GNOME on Wayland before the portal had
// global shortcuts), the desktop grabs the key and runs a command; Vernoa's shortcut runs
// `vernoa --change`, which hands the change to the running Vernoa. Presses therefore never
// come through this object: activated() is never emitted here.
//
// Vernoa keeps exactly one entry in the desktop's list, named "ヴェルノア: 壁紙を変更". On GNOME
// it lives at a path of its own (…/custom-keybindings/vernoa/), so an entry left by a run that
// was killed is found and used again; an entry whose command is exactly Vernoa's counts as
// Vernoa's too (Cinnamon's settings only accept entries named "customN", so there that is how
// it is found). The user's other shortcuts are never touched: the list is written back with
// only Vernoa's entry added or removed, in the order it had.
//
// A combination the desktop itself uses (window manager, shell, media keys) or another custom
// shortcut holds is Taken, with the name of what holds it. While registered, a key the user
// assigns to Vernoa's shortcut in the desktop's settings is reported through
// combinationChanged(), and the shortcut removed there through registrationChanged().
class CustomShortcutHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    enum class Desktop
    {
        Gnome,    // org.gnome.settings-daemon.plugins.media-keys custom-keybindings
        Cinnamon, // org.cinnamon.desktop.keybindings custom-list
    };

    using Store = CustomShortcutStore;

    // `command` is what the desktop runs; empty: this program's own path with --change
    // (changeCommand()).
    explicit CustomShortcutHotkey(Desktop desktop, QString command = {}, Store store = {},
                                  QObject* parent = nullptr);
    ~CustomShortcutHotkey() override;

    // The desktop of a session whose XDG_CURRENT_DESKTOP names GNOME or its family, or
    // Cinnamon, and whose schemas for custom shortcuts are installed; nullopt otherwise.
    static std::optional<Desktop> sessionDesktop(const QProcessEnvironment& env,
                                                 GSettingsSchemaSource* schemas = nullptr);
    // The name the shortcut has in the desktop's list.
    static QString shortcutName();
    // The command for a program at `programPath`, quoted for the desktop, which splits it the
    // way a shell would (spaces, quotes and "$" in the path stay part of it).
    static QString changeCommand(const QString& programPath);
    // The combination in the desktops' accelerator syntax ("<Control>F12", "<Control><Alt>w");
    // empty when the key has no keysym name.
    static QString accelerator(int virtualKey, HotkeyModifiers modifiers);
    // An accelerator in a form that compares equal to every spelling of the same combination
    // (modifier order, <Primary> for <Control>, the case of letters); empty for none
    // ("", "disabled").
    static QString normalizedAccelerator(const QString& accelerator);
    // The combination an accelerator stands for, in the program's terms; nullopt for one
    // Vernoa cannot name (another modifier such as Super, a key missing from the key table).
    static std::optional<std::pair<int, HotkeyModifiers>>
    combinationOfAccelerator(const QString& accelerator);

    QString backendName() const override;
    bool isSupported() const override;
    HotkeyResult unsupported() const override;
    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override;
    void unregisterHotkey() override;
    bool isRegistered() const override { return m_registered; }

    // The GSettings path of Vernoa's entry while registered; empty otherwise.
    QString entryPath() const { return m_registered ? m_entryPath : QString(); }
    QString command() const { return m_command; }

private:
    struct Entry
    {
        QString id;   // as the list holds it: a path (GNOME) or a name (Cinnamon)
        QString path; // the GSettings path
    };
    struct Holder
    {
        QString accelerator; // normalised
        QString what;        // the key's summary, or the shortcut's name
    };

    QStringList readList() const;
    void writeList(const QStringList& list);
    QString pathOf(const QString& id) const;
    std::optional<Entry> findOwnEntry(const QStringList& list) const;
    Entry newEntry(const QStringList& list) const;
    QStringList bindingsAt(const QString& path) const;
    QString stringAt(const QString& path, const char* key) const;
    std::optional<QString> holderOf(const QString& normalized, const QStringList& list,
                                    const QString& ownId) const;
    std::optional<HotkeyResult> refusalToWrite(const QString& path) const;
    bool storedAsWritten(const QString& path, const QString& accelerator) const;
    void resetEntry(const QString& path);
    void listen();
    void stopListening();
    void onListChanged();
    void onBindingChanged();
    void lose(HotkeyReason reason);
    void loseRemoved();

    static void settingChanged(GSettings* settings, const char* key, void* self);

    Desktop m_desktop;
    QString m_command;
    GSettingsBackend* m_backend = nullptr;
    GSettingsSchemaSource* m_schemas = nullptr;

    bool m_registered = false;
    QString m_entryId;
    QString m_entryPath;
    QString m_accelerator; // normalised, as registered or as the user changed it since
    // Whether Cinnamon's list held its "__dummy__" before Vernoa's entry was added to it.
    std::optional<bool> m_dummyBefore;
    GSettings* m_listSettings = nullptr;
    GSettings* m_entrySettings = nullptr;
    unsigned long m_listHandler = 0;
    unsigned long m_entryHandler = 0;
};

} // namespace vernoa
