/*
 * Starts and drives the child processes that the live hotkey tests need: a private Xvfb display, a
 * private dbus-daemon, one-shot tools, and a long-running helper that is spoken to line by line.
 * Each server class launches its program, then blocks reading standard output up to the first
 * newline to learn where clients should connect, either the display number or the bus address.
 * LineProcess keeps a byte buffer across reads so partial lines survive between calls, and it
 * holds the lines that waitFor passes over until takeSkipped collects them. Every blocking wait is
 * capped by a generous timeout, and the destructors stop any child that is still running.
 */
#include "LiveTools.h"

#include <QStandardPaths>

namespace vernoa::test {

namespace {
// Safety nets only: a test never measures time; these end a wait that would otherwise hang
// when a child process died.
constexpr int kStartTimeoutMs = 20000;
constexpr int kLineTimeoutMs = 20000;
constexpr int kToolTimeoutMs = 30000;

// Asks the child to end with terminate() and kills it only if it is still alive after 5 s; a null
// or already stopped process is left alone.
void stop(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}
} // namespace

QString findTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

XvfbServer::~XvfbServer()
{
    stop(m_process.get());
}

// Writes *error on every failure path, so callers must pass a valid pointer; display() is
// meaningful only after a true return.
bool XvfbServer::start(QString* error)
{
    const QString xvfb = findTool(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed (package xvfb)");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error is discarded so that only the display number arrives on the channel parsed
    // below.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1: the server picks a free display and writes its number on standard output.
    m_process->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        *error = QStringLiteral("Xvfb did not start: ") + m_process->errorString();
        return false;
    }
    // Output can arrive in pieces, so it is accumulated until the first newline.
    QByteArray out;
    while (!out.contains('\n')) {
        if (!m_process->waitForReadyRead(kStartTimeoutMs)) {
            *error = QStringLiteral("Xvfb reported no display number");
            return false;
        }
        out += m_process->readAllStandardOutput();
    }
    // Only the text before the first newline is kept and trimmed, e.g. the output "5\n" gives the
    // display ":5".
    m_display = QLatin1Char(':') + QString::fromLatin1(out.left(out.indexOf('\n')).trimmed());
    return true;
}

QProcessEnvironment XvfbServer::clientEnvironment() const
{
    // Starts from the test process's own environment and overrides only what selects the display
    // server and the bus.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    // Removing WAYLAND_DISPLAY and forcing xcb keep clients on the Xvfb display even when the
    // tests run inside a Wayland session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    // No bus at all, so nothing gets launched behind the test's back.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/vernoa-test-bus"));
    return env;
}

PrivateBus::~PrivateBus()
{
    stop(m_process.get());
}

bool PrivateBus::start(QString* error)
{
    const QString daemon = findTool(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        *error = QStringLiteral("dbus-daemon is not installed (package dbus)");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // --nofork keeps the daemon as this QProcess itself, so stop() in the destructor ends the bus;
    // --print-address writes the client address as the first output line.
    m_process->start(daemon, {QStringLiteral("--session"), QStringLiteral("--print-address"),
                              QStringLiteral("--nofork")});
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + m_process->errorString();
        return false;
    }
    QByteArray out;
    while (!out.contains('\n')) {
        if (!m_process->waitForReadyRead(kStartTimeoutMs)) {
            *error = QStringLiteral("dbus-daemon printed no address");
            return false;
        }
        out += m_process->readAllStandardOutput();
    }
    // The address is the first output line, trimmed, with no further parsing.
    m_address = QString::fromLatin1(out.left(out.indexOf('\n')).trimmed());
    return true;
}

bool runTool(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, QString* output)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merged channels put the tool's standard error into `output` as well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool still running after 30 s is killed and counts as failed; `output` is then left
    // unchanged.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A crash counts as failure even when the reported exit code is 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

LineProcess::~LineProcess()
{
    // A running child is first asked to leave through its own "quit" command with its input
    // closed, and is forced via stop() only after 5 s.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->write("quit\n");
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000))
            stop(m_process.get());
    }
}

bool LineProcess::start(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment)
{
    // Each call replaces any earlier child; the environment is set before start() so that it
    // applies to the new child.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->start(program, arguments);
    return m_process->waitForStarted(kStartTimeoutMs);
}

void LineProcess::send(const QString& line)
{
    // Requires a prior start(), since m_process is used unchecked; the line goes out as UTF-8 with
    // a trailing newline.
    m_process->write(line.toUtf8() + '\n');
    m_process->waitForBytesWritten(kLineTimeoutMs);
}

bool LineProcess::readLine(QString* line)
{
    // m_buffer persists across calls: bytes after the last newline stay for the next call, e.g. a
    // buffer "a\nb" returns "a" and keeps "b".
    while (!m_buffer.contains('\n')) {
        // Gives up only when the process has exited and nothing is left unread, so output written
        // just before exiting is still consumed.
        if (m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0)
            return false;
        // waitForReadyRead is called only when nothing is pending, so bytes that are already
        // available are read at once.
        if (m_process->bytesAvailable() == 0 && !m_process->waitForReadyRead(kLineTimeoutMs))
            return false;
        // Only standard output is buffered; standard error stays separate for standardError().
        m_buffer += m_process->readAllStandardOutput();
    }
    const qsizetype end = m_buffer.indexOf('\n');
    *line = QString::fromUtf8(m_buffer.left(end));
    // The newline is removed together with the line.
    m_buffer.remove(0, end + 1);
    return true;
}

bool LineProcess::waitFor(const QString& prefix, QString* line)
{
    QString next;
    while (readLine(&next)) {
        if (next.startsWith(prefix)) {
            *line = next;
            return true;
        }
        // Non-matching lines are kept so that a failing test can show what the child printed
        // instead.
        m_skipped << next;
    }
    // On failure, the lines read up to that point stay in m_skipped.
    return false;
}

QStringList LineProcess::takeSkipped()
{
    QStringList lines;
    // Swapping hands over the lines and leaves m_skipped empty in one step.
    lines.swap(m_skipped);
    return lines;
}

QString LineProcess::standardError()
{
    // Returns only what arrived on standard error since the last call, because reading consumes
    // it.
    return QString::fromLocal8Bit(m_process->readAllStandardError());
}

} // namespace vernoa::test
