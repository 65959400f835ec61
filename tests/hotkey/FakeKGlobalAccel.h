#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>

namespace vernoa::test {

// KDE's global shortcut service as kglobalaccel5 (KDE Frameworks 5.103) presents it on the
// session bus: org.kde.kglobalaccel at /kglobalaccel with the interface org.kde.KGlobalAccel,
// and one object per program at /component/<name> with org.kde.kglobalaccel.Component.
//
// It answers as the real one does: setShortcut gives back the keys it set, with 0 in place of
// a key another program holds (setShortcutKeys leaves that key out); without the no-autoloading
// flag an action it already knows keeps its keys; unregister removes the action and frees its
// keys; a change made in System Settings (setForeignShortcut) is told with
// yourShortcutsChanged. Calls with other argument types are answered with InvalidArgs. It
// answers from a thread of its own, like the separate process the real service is, so the code
// under test may wait for it with blocking calls.
class FakeKGlobalAccel : public QDBusVirtualObject
{
    Q_OBJECT
public:
    struct Action
    {
        QString component;
        QString name;
        QString componentFriendly;
        QString friendly;
        QList<int> keys;
        bool fresh = true;    // no keys set since it was first named
        bool present = false; // a running program owns it: its keys fire
    };

    explicit FakeKGlobalAccel(const QDBusConnection& bus);
    ~FakeKGlobalAccel() override;

    // Takes the service's name and objects on the bus and starts answering.
    bool start();

    // Script: kglobalaccel before 5.90 tells a change with yourShortcutGotChanged (a list of
    // keys) instead of yourShortcutsChanged (a list of key sequences).
    bool changeSignalBefore590 = false;
    // kglobalaccel before 5.83 tells no releases.
    bool sendsReleases = true;
    // false: kglobalacceld 6 built without the API deprecated in 5.90, which takes keys only
    // as key sequences (setShortcutKeys, globalShortcutsByKey).
    bool deprecatedMethods = true;

    // What it was asked.
    struct Record
    {
        QStringList calls;                // method names, in order
        QStringList badCalls;             // "Method(signature)" of calls with wrong argument types
        QList<QStringList> registeredIds; // the action ids of doRegister
        QList<int> askedKeys;             // the keys of the last setShortcut
        uint askedFlags = 0;              // its flags
    };
    Record record() const;
    // The actions it knows, as kept in its settings.
    QList<Action> actions() const;

    // Another program's action that holds `key`, as if it had registered it.
    void holdKey(const QString& component, const QString& componentFriendly, const QString& action,
                 const QString& actionFriendly, int key);
    // An action kept from an earlier run that did not give it back.
    void keepAction(const Action& action);

    // The user presses `key`: the action holding it, if its program is present, is told.
    // Presses are seconds apart, by the times they carry.
    void press(int key);
    // The user holds `key` down until it repeated `repeats` times, then lets it go: a press
    // `after` milliseconds after the last one, its repeats (as X11 repeats a key) and one
    // release.
    void hold(int key, int repeats, qlonglong after = 5000);
    // The user gives the action another key in System Settings (empty: removes its key). The
    // keys are Qt key codes; a sequence of several keys is given as a list of up to four.
    void assignInSettings(const QStringList& actionId, const QList<QList<int>>& sequences);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    // Lock held.
    Action* find(const QString& component, const QString& name);
    bool available(int key, const QString& component) const;
    static QString componentPath(const QString& component);
    void send(int key, const QString& member, qlonglong time);

    QDBusConnection m_bus;
    QThread m_thread;
    mutable QMutex m_mutex;
    Record m_record;
    QList<Action> m_actions;
    qlonglong m_time = 10917242; // X server time of the next press, in milliseconds
};

} // namespace vernoa::test
