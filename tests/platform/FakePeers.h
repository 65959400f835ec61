#pragma once

// Protocol-exact stand-ins for desktop services that cannot run here, each registered on its
// own bus connection (PeerThread) under the real service name, path and interface.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QJsonArray>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vernoa::test {

// plasmashell's scripting entry point: org.kde.plasmashell /PlasmaShell
// org.kde.PlasmaShell.evaluateScript(s) -> s. It runs the script the way plasmashell does, in
// a JavaScript engine with desktops() and print(), over two desktops that start on the
// slideshow plugin, and keeps what each desktop was told.
class FakePlasmaShell : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    static QObject* create(QDBusConnection& bus);

    struct Run
    {
        QString script;
        QString error;       // a JavaScript exception, if the script threw
        QJsonArray desktops; // [{plugin, config: {"Wallpaper/org.kde.image/General/Image": …}}]
        int evilCalls = 0;   // calls of a global evil(), which no script of ours may reach
        QString output;
    };
    QList<Run> runs() const;
    void refuseWith(const QString& message); // answer like a shell with locked widgets

public slots:
    QString evaluateScript(const QString& script);

private:
    mutable QMutex m_mutex;
    QList<Run> m_runs;
    QString m_refusal;
};

// pcmanfm-qt: org.pcmanfm.PCManFM /Application org.pcmanfm.Application.setWallpaper(s, s).
// Follows pcmanfm-qt 1.2.1 as it answers on Debian 12: the call always succeeds; the modes it
// knows there are "color" (no picture), "stretch", "fit", "center" and "tile"; any other mode,
// "zoom" included, leaves the mode it had, which is "none" (no picture) on a new profile. The
// desktop is redrawn only for a new path of an existing file, or a new known mode.
class FakePcmanfm : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pcmanfm.Application")
public:
    static QObject* create(QDBusConnection& bus);

    struct Call
    {
        QString path;
        QString mode;
        bool redrawn = false;
        bool showsPicture = false; // the desktop draws the picture after the call
        quint64 inode = 0;         // of the path, when the call arrived
        QByteArray content;        // of the path, when the call arrived
    };
    QList<Call> calls() const;

public slots:
    void setWallpaper(const QString& path, const QString& mode);

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QString m_wallpaper;
    QString m_mode = QStringLiteral("none");
};

// xdg-desktop-portal: org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop,
// org.freedesktop.portal.Wallpaper version 1, SetWallpaperFile(s, h, a{sv}) -> o, then
// org.freedesktop.portal.Request.Response(u, a{sv}) on the request object, sent to the caller.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")
    Q_PROPERTY(uint version READ version)
public:
    static QObject* create(QDBusConnection& bus);

    struct Call
    {
        QString parentWindow;
        QByteArray content; // read from the descriptor
        QVariantMap options;
        QString sender;
        QString handle;
    };
    QList<Call> calls() const;
    // The answer to give: 0 success, 1 cancelled, 2 other.
    void setResponse(uint response);
    // Answer on a request path of our own instead of the one handle_token asks for.
    void setUseOwnHandle(bool own);
    uint version() const { return 1; }

public slots:
    QDBusObjectPath SetWallpaperFile(const QString& parentWindow, const QDBusUnixFileDescriptor& fd,
                                     const QVariantMap& options);

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    uint m_response = 0;
    bool m_ownHandle = false;
    QDBusConnection m_bus;

public:
    explicit FakePortal(const QDBusConnection& bus) : m_bus(bus) {}
};

} // namespace vernoa::test
