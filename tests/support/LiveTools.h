#pragma once

// What the live tests start: an X server, a private session bus, tools, probe programs and fake
// D-Bus peers. Each part is a child process or thread that ends with its owner. The waits keep
// this process's event loop running, because fakes living in it (a tray host, a portal) must
// answer the program under test meanwhile. Their timeouts are safety nets only: a test never
// measures time, a wait that runs out means the other side died or hangs.
#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace vernoa::test {

// The default for every wait below.
constexpr int kLiveWaitMs = 20000;

// The tool's full path, or empty when it is not installed (then the test skips and names it).
// Looks on PATH first, then in sbin and libexec-style places where daemons live.
QString findTool(const QString& name);

// Runs the event loop until `done` holds or `milliseconds` pass; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int milliseconds = kLiveWaitMs);
// Runs the event loop for a while (for "nothing else arrives" checks).
void settle(int milliseconds);

// How a tool run ended.
struct ToolRun
{
    int exitCode = -1; // -1 when it did not start, crashed or did not end
    QByteArray output; // standard output
    QByteArray errors; // standard error
    bool ok() const { return exitCode == 0; }
};

// Runs a tool to its end (xdotool, xwininfo, xwd: they answer at once), with the event loop
// turning meanwhile. One that does not end is killed.
ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment);

// A child program talked to in lines: commands go to its standard input, its standard output
// is kept line by line. It is ended (terminated, then killed) when its owner goes away.
class LineProcess
{
public:
    LineProcess() = default;
    ~LineProcess();
    LineProcess(const LineProcess&) = delete;
    LineProcess& operator=(const LineProcess&) = delete;

    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment);
    bool isRunning() const;
    void send(const QString& line);
    // Everything written to standard output so far, split into lines.
    QStringList lines() const;
    // Waits for the first line after the last one returned that starts with `prefix`; empty
    // when the program ended or nothing came in time.
    QString waitForLine(const QString& prefix, int milliseconds = kLiveWaitMs);
    // The lines waitForLine() passed over since the last call of takeSkipped().
    QStringList takeSkipped();
    bool waitForExit(int milliseconds = kLiveWaitMs);
    // Everything written to standard error so far.
    QString errorOutput();

private:
    void readOutput();

    std::unique_ptr<QProcess> m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    qsizetype m_consumed = 0; // lines already passed by waitForLine
    QStringList m_skipped;
};

// Xvfb on a display number it picks itself (-displayfd, so tests never collide on a fixed
// one), kept from resetting when its last client leaves.
class XvfbServer
{
public:
    explicit XvfbServer(QString screen = QStringLiteral("1024x768x24"));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False with the reason in error() when Xvfb is missing or did not start.
    bool start();
    QString display() const { return m_display; } // ":N"
    QString error() const { return m_error; }
    // The environment for a client of this server: DISPLAY set, Qt on xcb, nothing of a
    // desktop session around (no Wayland, no desktop name or theme, no session bus, so nothing
    // is launched behind the test's back).
    QProcessEnvironment clientEnvironment() const;

private:
    QString m_screen;
    QTemporaryDir m_dir; // the server's log
    std::unique_ptr<QProcess> m_process;
    QString m_display;
    QString m_error;
};

// A session bus of the test's own: a private dbus-daemon listening in a folder of its own, with
// a configuration of its own. It starts on demand only the services the test names (xfconfd,
// dconf-service), never whatever else the machine has installed: on a developer's desktop the
// system's service folder holds the real portal, kglobalaccel and more, and a test that meant to
// see its own fake, or no service at all, would meet those instead.
class PrivateBus
{
public:
    // The daemon, and every service it starts, get `environment`. `activatable` names the D-Bus
    // services (e.g. "org.xfce.Xfconf") the bus starts on demand, from the machine's own service
    // files; a name with no service file on this machine is left out (the test then sees it
    // missing, as on a machine without that program).
    explicit PrivateBus(
        const QStringList& activatable = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // False with the reason in error() when dbus-daemon is missing or did not start.
    bool start();
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    // A connection for the code under test, closed with the bus.
    QDBusConnection connect(const QString& name);
    // The service folder the daemon reads: only what this bus offers.
    QString serviceFolder() const;

private:
    QStringList m_activatable;
    QProcessEnvironment m_environment;
    QTemporaryDir m_dir; // the socket, the configuration, the service folder, the log
    std::unique_ptr<QProcess> m_process;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

// The machine's own D-Bus service file for `name`, from the folders a session bus reads
// (XDG_DATA_DIRS); empty when that service is not installed.
QString systemServiceFile(const QString& name);

// Runs a fake D-Bus peer in a thread of its own with its own connection to `address`, as a
// separate program would: the code under test blocks in its call while the peer answers.
class PeerThread : public QThread
{
public:
    using Factory = std::function<QObject*(QDBusConnection&)>;
    PeerThread(QString address, Factory factory);
    ~PeerThread() override;

    // Starts the thread and waits until the peer is registered; false if it could not be.
    bool startPeer();
    QObject* peer() const { return m_peer; }

protected:
    void run() override;

private:
    QString m_address;
    Factory m_factory;
    QObject* m_peer = nullptr;
    bool m_ready = false;
    QString m_connectionName;
};

// Windows as the X tools see them (xwininfo, xwd) on `display`.
// The names of the window's ancestors up to the root, nearest first.
QStringList ancestorNames(const QString& display, quint64 window);
// The window's content as the X server holds it, or a null image.
QImage grabWindow(const QString& display, quint64 window);
bool windowExists(const QString& display, quint64 window);
// "IsViewable", "IsUnMapped", ... of the first window with that name; empty when none.
QString mapStateOf(const QString& display, const QString& windowName);

} // namespace vernoa::test
