#pragma once

// What the live tray tests start: an X server, a private session bus, a tray host, the probe
// program. Each part is a child process that ends with its owner. Waiting keeps this process's
// event loop running, because the fake D-Bus peers in it must answer the program meanwhile.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vernoa::test {

// The tool's full path, or empty when it is not installed.
QString findTool(const QString& name);

// Runs the event loop until `done` holds or `milliseconds` pass; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 15000);
// Runs the event loop for a while (for "nothing else arrives" checks).
void settle(int milliseconds);

// A child process that is killed and reaped when its owner goes away.
class Child
{
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment);
    QProcess& process() { return *m_process; }
    bool isRunning() const;
    // Everything written to stdout so far, split into lines.
    QStringList lines() const;
    // Waits for a line that starts with `prefix` and was not returned before; empty on timeout.
    QString waitForLine(const QString& prefix, int milliseconds = 15000);
    bool waitForExit(int milliseconds = 15000);
    QString errorOutput() const { return QString::fromUtf8(m_stderr); }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    qsizetype m_consumed = 0; // lines already handed out by waitForLine
};

// Xvfb on a display number it picks itself (-displayfd).
class XServer
{
public:
    bool start();
    QString display() const { return m_display; }
    QProcessEnvironment environment() const; // DISPLAY set, no Wayland, no session bus

private:
    Child m_child;
    QString m_display;
};

// A private dbus-daemon.
class SessionBus
{
public:
    bool start();
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    Child m_child;
    QString m_address;
};

// Runs a tool to its end and returns its stdout (empty when it failed).
QByteArray runTool(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, int* exitCode = nullptr);

// The names of the window's ancestors up to the root, nearest first (xwininfo).
QStringList ancestorNames(const QString& display, quint64 window);
// The window's content as the X server holds it (xwd), or a null image.
QImage grabWindow(const QString& display, quint64 window);
bool windowExists(const QString& display, quint64 window);
// "IsViewable", "IsUnMapped", ... of the first window with that name; empty when none.
QString mapStateOf(const QString& display, const QString& windowName);

} // namespace vernoa::test
