#pragma once

#include "GlobalHotkey.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QDBusMessage;

namespace vernoa {

// A combination in the program's terms.
struct HotkeyCombination
{
    int virtualKey = 0;
    HotkeyModifiers modifiers;

    bool operator==(const HotkeyCombination&) const = default;
};

// The hotkey as one action of KDE's global shortcut service, kglobalaccel (KDE Plasma, on X11
// and on Wayland), over its D-Bus interface. KDE owns the keys there: the action is listed in
// System Settings → Shortcuts under the program's name, where the user may give it another key;
// the field then follows.
//
// Registering names the action (doRegister) and gives it the combination as a Qt key code
// (setShortcut, without loading a key stored from an earlier run, so the field's combination is
// what is set); kglobalaccel answers at once with the keys it gave, none when another program
// holds the combination. Presses arrive as the component's globalShortcutPressed signal, a held
// key's repeats counting as one.
//
// Unregistering removes the action, so its key is free again and nothing of Vernoa's stays in
// the desktop's shortcut settings. An action left by a run that was killed is the same action:
// registering again takes it over. When kglobalaccel starts again while the hotkey is
// registered, the action is registered with it again.
class KGlobalAccelHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    // `component` names the program to kglobalaccel (its desktop-file id), `friendlyName` is
    // how System Settings shows it.
    KGlobalAccelHotkey(const QDBusConnection& bus, QString component, QString friendlyName,
                       QObject* parent = nullptr);
    ~KGlobalAccelHotkey() override;

    // The action's id and the name System Settings shows for it.
    static QString actionName();
    static QString actionFriendlyName();
    // [component, action, component's friendly name, action's friendly name]: how kglobalaccel
    // names an action.
    QStringList actionId() const;

    QString backendName() const override;
    bool isSupported() const override;
    HotkeyResult unsupported() const override;
    HotkeyResult registerHotkey(int virtualKey, HotkeyModifiers modifiers) override;
    void unregisterHotkey() override;
    bool isRegistered() const override { return m_registered; }

    // The Qt key code kglobalaccel knows the combination by (Ctrl+Alt+W is
    // Qt::CTRL | Qt::ALT | Qt::Key_W); nullopt when KDE cannot have it as a shortcut.
    static std::optional<int> shortcutKey(int virtualKey, HotkeyModifiers modifiers);
    // The other way, for a key assigned in the desktop's settings; nullopt when the window's
    // field and boxes cannot show it (the Meta key, a key of no name).
    static std::optional<HotkeyCombination> combinationOfShortcutKey(int key);

private slots:
    void onPressed(const QString& component, const QString& action, qlonglong timestamp);
    void onReleased(const QString& component, const QString& action, qlonglong timestamp);
    void onShortcutsChanged(const QDBusMessage& message);
    void onServiceRegistered();

private:
    QDBusMessage call(const QString& method, const QList<QVariant>& arguments) const;
    // Names the action, listens to it and gives it `key`; on failure leaves nothing behind.
    HotkeyResult take(int key, const QString& combination);
    bool listen();
    void stopListening();
    void release();
    // The answer when kglobalaccel gave none of the keys asked for.
    HotkeyResult refusal(int key, const QString& combination) const;
    void keysChanged(const QList<int>& keys);

    QDBusConnection m_bus;
    QString m_component;
    QString m_friendlyName;
    QString m_componentPath;
    bool m_registered = false;
    bool m_listening = false;
    HotkeyCombination m_combination;
    int m_key = 0;
    // Pressed and not released yet, and when: a held key's repeats are one press.
    bool m_keyDown = false;
    qlonglong m_lastPress = 0;
};

} // namespace vernoa
