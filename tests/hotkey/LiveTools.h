#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace vernoa::test {

// The path of a program on PATH, empty when it is not installed.
QString findTool(const QString& name);

// A private X server: Xvfb on the first free display, which it reports itself (-displayfd),
// so tests never collide on a fixed display number.
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False with the reason in `error` when Xvfb is missing or did not start.
    bool start(QString* error);
    QString display() const { return m_display; } // ":5"
    // The environment for a client of this server: DISPLAY set, no Wayland, no stray bus.
    QProcessEnvironment clientEnvironment() const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_display;
};

// A session bus of the test's own: dbus-daemon --session, address read from its output.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool start(QString* error);
    QString address() const { return m_address; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_address;
};

// Runs a tool to its end; true when it exited with 0. Its output goes to `output` when given.
bool runTool(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, QString* output = nullptr);

// A line-based child process: commands go to its standard input, its standard output is read
// line by line.
class LineProcess
{
public:
    LineProcess() = default;
    ~LineProcess();
    LineProcess(const LineProcess&) = delete;
    LineProcess& operator=(const LineProcess&) = delete;

    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment);
    void send(const QString& line);
    // The next line; an empty optional-like "" with ok=false when the process ended or nothing
    // came within the safety timeout.
    bool readLine(QString* line);
    // Reads lines up to the first that starts with `prefix`, which is returned (the lines
    // before it are kept in skipped()).
    bool waitFor(const QString& prefix, QString* line);
    // The lines read past by waitFor() since the last call of takeSkipped().
    QStringList takeSkipped();
    QString standardError();

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    QStringList m_skipped;
};

} // namespace vernoa::test
