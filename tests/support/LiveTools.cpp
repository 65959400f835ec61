/*
 * Helpers for live tests that run real programs. They find tools, wait while keeping the Qt event
 * loop turning, run command-line tools with time limits, and drive a child that talks in lines.
 * They also start an Xvfb display and a private dbus-daemon, run a D-Bus peer object on its own
 * thread, and inspect X windows through xwininfo and xwd. The servers must be started before their
 * display, environment or address is used, and each destructor ends the child it started.
 */
#include "support/LiveTools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <QtEndian>

#include <condition_variable>
#include <mutex>

namespace vernoa::test {

namespace {
// Upper bounds: for a server to come up, for a tool to end, for a child to end when asked.
// Reaching one means the other side is broken, not slow.
constexpr int kStartMs = 20000;
constexpr int kToolMs = 30000;
constexpr int kEndMs = 5000;

// The prefix followed by a fresh 128-bit UUID in hex, so two names made this way do not collide.
QString uniqueName(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

// Terminates the process, and kills it when it does not go.
void endProcess(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // terminate asks the process to end. kill is the fallback when it is still running after
    // kEndMs, so a hung child cannot block a destructor for longer than twice kEndMs.
    process->terminate();
    if (!process->waitForFinished(kEndMs)) {
        process->kill();
        process->waitForFinished(kEndMs);
    }
}

// The end of a log file, for a message that says why a server did not come up.
QString tailOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // Keeps the last 800 bytes, then drops everything up to the first newline so the message
    // starts on a whole line. With no newline, indexOf gives -1 and nothing is removed.
    if (text.size() > 800) { // whole lines from the end
        text = text.right(800);
        text.remove(0, text.indexOf('\n') + 1);
    }
    return QString::fromLocal8Bit(text).trimmed();
}

// Starts a server that writes one line on its standard output once it is ready (Xvfb its
// display number, dbus-daemon its address) and returns that line. Its standard error goes to
// `log`, so it never fills a pipe nobody reads. Empty, with the reason in `error`, when the
// line did not come.
QString startServer(QProcess& process, const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment, const QString& log, QString* error)
{
    const QString name = QFileInfo(program).fileName();
    process.setProcessEnvironment(environment);
    // Standard error goes to the log file rather than a pipe, so a chatty server cannot block on a
    // full pipe, and tailOf can quote it later.
    process.setStandardErrorFile(log);
    process.start(program, arguments);
    if (!process.waitForStarted(kStartMs)) {
        *error = name + QStringLiteral(" did not start: ") + process.errorString();
        return {};
    }
    QDeadlineTimer deadline(kStartMs);
    // Polls until a full line is readable, the server exits, or kStartMs passes, whichever comes
    // first. readLine then returns an empty line in the last two cases.
    while (!process.canReadLine() && process.state() == QProcess::Running && !deadline.hasExpired())
        process.waitForReadyRead(int(deadline.remainingTime()));
    const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
    if (line.isEmpty())
        *error = name + QStringLiteral(" did not start: ") + tailOf(log);
    return line;
}
} // namespace

QString findTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    // PATH comes first. The fixed folders are searched only when the name is not on PATH, because
    // dbus-daemon, Xvfb and xfconf helpers may live outside it.
    if (path.isEmpty()) // sbin and libexec-style places
        path = QStandardPaths::findExecutable(
            name,
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf"),
             QStringLiteral("/usr/libexec")});
    return path;
}

// Calls done first, so it returns true at once without waiting when the condition already holds.
// It returns false only when the deadline passes with done still false.
bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Processing events lets queued signals arrive while waiting, such as a LineProcess's
        // output reads or D-Bus replies. The short sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void settle(int milliseconds)
{
    // A condition that never holds turns waitUntil into a pause that still delivers events for the
    // whole period.
    waitUntil([] { return false; }, milliseconds);
}

// Runs a tool to its end and collects its output. If the tool does not start, or is killed after
// kToolMs, the ToolRun is returned untouched.
ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(kStartMs))
        return run;
    QDeadlineTimer deadline(kToolMs);
    // Turns the event loop while waiting, so objects on this thread that the tool talks to, such
    // as a D-Bus service, can still answer it.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kEndMs);
        return run;
    }
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    // The exit code is recorded only for a normal exit. A crash leaves run.exitCode as ToolRun
    // sets it.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

LineProcess::~LineProcess()
{
    endProcess(m_process.get());
}

// Each call replaces any earlier process. Output is appended to m_stdout and m_stderr whenever Qt
// signals it, so lines() sees it only while events are processed, as waitUntil does.
bool LineProcess::start(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput,
                     [this] { m_stdout += m_process->readAllStandardOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError,
                     [this] { m_stderr += m_process->readAllStandardError(); });
    m_process->start(program, arguments);
    return m_process->waitForStarted(kStartMs);
}

bool LineProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void LineProcess::send(const QString& line)
{
    m_process->write(line.toUtf8() + '\n');
    // Blocks up to kLiveWaitMs until the line is written to the child, so a following wait begins
    // after the child can see it.
    m_process->waitForBytesWritten(kLiveWaitMs);
}

// Pulls output that has not yet been signalled. Needed once the child has ended, when no more
// readyRead signals will come.
void LineProcess::readOutput()
{
    if (!m_process)
        return;
    m_stdout += m_process->readAllStandardOutput();
    m_stderr += m_process->readAllStandardError();
}

// "a\nb\npar" splits into a, b and par, and par is dropped. Output that ends with a newline leaves
// an empty last piece, which is dropped instead.
QStringList LineProcess::lines() const
{
    QStringList all = QString::fromUtf8(m_stdout).split(QLatin1Char('\n'));
    all.removeLast(); // the part after the last newline is not a line yet
    return all;
}

// Returns the next unconsumed line that starts with prefix. Lines passed over on the way are kept
// for takeSkipped, and m_consumed moves past the match, so the same line is never returned twice.
QString LineProcess::waitForLine(const QString& prefix, int milliseconds)
{
    QString found;
    const auto take = [&] {
        const QStringList all = lines();
        for (qsizetype i = m_consumed; i < all.size(); ++i) {
            if (all.at(i).startsWith(prefix)) {
                m_skipped += all.mid(m_consumed, i - m_consumed);
                m_consumed = i + 1;
                found = all.at(i);
                return true;
            }
        }
        return false;
    };
    // If the child has ended, the wait stops at once after a last read and search, whether or not
    // the line came. found then stays empty, and an empty result means either a timeout or a child
    // that ended without the line.
    const bool came = waitUntil(
        [&] {
            if (take())
                return true;
            if (isRunning())
                return false;
            readOutput(); // what it wrote before it ended
            take();
            return true;
        },
        milliseconds);
    return came ? found : QString();
}

// Swapping hands over the skipped lines and leaves the list empty, so each skipped line is
// reported once.
QStringList LineProcess::takeSkipped()
{
    QStringList skipped;
    skipped.swap(m_skipped);
    return skipped;
}

bool LineProcess::waitForExit(int milliseconds)
{
    return waitUntil([this] { return !isRunning(); }, milliseconds);
}

QString LineProcess::errorOutput()
{
    // Reads stderr directly so the text is complete even when no events have run since the child
    // wrote it.
    if (m_process)
        m_stderr += m_process->readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

XvfbServer::XvfbServer(QString screen) : m_screen(std::move(screen)) {}

XvfbServer::~XvfbServer()
{
    endProcess(m_process.get());
}

// Fails with a reason in m_error when Xvfb is missing, the temporary folder is unusable, or no
// display number comes. On success m_display becomes ":" followed by that number, for example
// ":99".
bool XvfbServer::start()
{
    const QString xvfb = findTool(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (package xvfb)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for Xvfb: ") + m_dir.errorString();
        return false;
    }
    // A fresh process object for each start. The destructor ends only the latest one.
    m_process = std::make_unique<QProcess>();
    // -displayfd 1: the server picks a free display and writes its number on standard output.
    const QString number =
        startServer(*m_process, xvfb,
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), m_screen, QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-noreset")},
                    QProcessEnvironment::systemEnvironment(),
                    m_dir.filePath(QStringLiteral("Xvfb.log")), &m_error);
    if (number.isEmpty())
        return false;
    m_display = QLatin1Char(':') + number;
    return true;
}

// An environment that points Qt and X clients at this server only. It forces the xcb platform and
// removes variables that could lead to Wayland, another X authority or a desktop session's theme
// and bus.
QProcessEnvironment XvfbServer::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    for (const char* name : {"WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CURRENT_DESKTOP",
                             "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME"})
        env.remove(QLatin1String(name));
    // No bus unless a test brings its own: nothing may reach a desktop's session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent"));
    return env;
}

PrivateBus::PrivateBus(const QStringList& activatable, const QProcessEnvironment& environment)
    : m_activatable(activatable), m_environment(environment)
{
}

// Drops this object's bus connections before the daemon goes, so no connection is left pointing at
// a dead socket.
PrivateBus::~PrivateBus()
{
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    endProcess(m_process.get());
}

QString PrivateBus::serviceFolder() const
{
    return m_dir.filePath(QStringLiteral("services"));
}

// Looks for a service file in the XDG data folders, in order, and returns the first that exists.
// When XDG_DATA_DIRS is unset or empty, the XDG default folders are used. It returns an empty
// string when no folder has the file.
QString systemServiceFile(const QString& name)
{
    QStringList dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : std::as_const(dataDirs)) {
        const QString file =
            dir + QStringLiteral("/dbus-1/services/") + name + QStringLiteral(".service");
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}

bool PrivateBus::start()
{
    const QString daemon = findTool(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed (package dbus)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the bus: ") + m_dir.errorString();
        return false;
    }
    if (!QDir().mkpath(serviceFolder())) {
        m_error = QStringLiteral("cannot make ") + serviceFolder();
        return false;
    }
    // Copies the machine's service files for the requested names into the bus's own folder so this
    // bus can activate those services. Names without a file are skipped without an error.
    for (const QString& name : std::as_const(m_activatable)) {
        const QString file = systemServiceFile(name);
        if (!file.isEmpty())
            QFile::copy(file,
                        serviceFolder() + QLatin1Char('/') + name + QStringLiteral(".service"));
    }
    // The session policy with this bus's own service folder and none of the machine's.
    const QString listen = QStringLiteral("unix:dir=") + m_dir.path();
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // The policy allows owning any name, sending to any destination and eavesdropping, so tests
    // can both provide services and monitor traffic.
    file.write(QByteArray("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                          "Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>") +
               listen.toHtmlEscaped().toUtf8() + QByteArray("</listen><servicedir>") +
               serviceFolder().toHtmlEscaped().toUtf8() +
               QByteArray("</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
                          "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                          "own=\"*\"/></policy></busconfig>\n"));
    file.close();
    // --print-address=1 writes the address to standard output, the single line startServer waits
    // for. --nofork keeps the daemon as the child that endProcess stops.
    const QStringList arguments = {QStringLiteral("--config-file=") + config,
                                   QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                                   QStringLiteral("--print-address=1")};
    m_process = std::make_unique<QProcess>();
    m_address = startServer(*m_process, daemon, arguments, m_environment,
                            m_dir.filePath(QStringLiteral("dbus-daemon.log")), &m_error);
    return !m_address.isEmpty();
}

// Appending a unique suffix keeps two calls with the same name from sharing one Qt connection.
// Each name is recorded so the destructor can disconnect it.
QDBusConnection PrivateBus::connect(const QString& name)
{
    const QString unique = name + uniqueName("-");
    m_connections << unique;
    return QDBusConnection::connectToBus(m_address, unique);
}

namespace {
// Plain standard-library locking: a thread checker sees it (Qt's wait condition is not
// instrumented, and would make every hand-over look like a race).
std::mutex g_peerMutex;
std::condition_variable g_peerReady;
} // namespace

PeerThread::PeerThread(QString address, Factory factory)
    : m_address(std::move(address)), m_factory(std::move(factory)),
      m_connectionName(uniqueName("peer-"))
{
}

// quit ends the thread's event loop, and wait blocks until run has deleted the peer and dropped
// its connection.
PeerThread::~PeerThread()
{
    quit();
    wait();
}

// The lock is taken before start, so run's notify cannot come before this thread waits. The
// predicate also covers a wakeup that comes early. A failed connection still sets m_ready, so this
// never hangs, and it returns false.
bool PeerThread::startPeer()
{
    std::unique_lock lock(g_peerMutex);
    start();
    g_peerReady.wait(lock, [this] { return m_ready; });
    return m_peer != nullptr;
}

// The connection and the peer are made on this thread, so the peer's slots run in this thread's
// event loop. The inner scope releases the mutex before exec, and the peer is deleted here, on its
// own thread, after the loop ends.
void PeerThread::run()
{
    {
        QDBusConnection connection = QDBusConnection::connectToBus(m_address, m_connectionName);
        QObject* peer = connection.isConnected() ? m_factory(connection) : nullptr;
        const std::lock_guard lock(g_peerMutex);
        m_peer = peer;
        m_ready = true;
        g_peerReady.notify_all();
    }
    exec();
    delete m_peer;
    QDBusConnection::disconnectFromBus(m_connectionName);
}

namespace {
QProcessEnvironment displayEnvironment(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

ToolRun xwininfo(const QString& display, const QStringList& arguments)
{
    return runTool(findTool(QStringLiteral("xwininfo")), arguments, displayEnvironment(display));
}
} // namespace

// Follows parent window ids up from window, at most 20 steps. It adds the name text of each
// nonzero parent, nearest first. The walk stops at a zero parent or at output without a parent
// line.
QStringList ancestorNames(const QString& display, quint64 window)
{
    static const QRegularExpression parent(
        QStringLiteral(R"(Parent window id: (0x[0-9a-f]+)\s*(.*))"));
    QStringList names;
    for (int depth = 0; depth < 20 && window != 0; ++depth) {
        const QString out =
            QString::fromUtf8(xwininfo(display, {QStringLiteral("-tree"), QStringLiteral("-id"),
                                                 QString::number(window)})
                                  .output);
        const QRegularExpressionMatch m = parent.match(out);
        if (!m.hasMatch())
            break;
        window = m.captured(1).toULongLong(nullptr, 16);
        if (window != 0)
            names << m.captured(2).trimmed();
    }
    return names;
}

// Returns a null image unless the dump is version 7 with 32 bits per pixel and 8-bit red, green
// and blue masks. The pixels start after headerSize bytes plus 12 bytes per colour-map entry. For
// example, a header of 108 bytes and 2 colours gives row 0 at byte 132.
QImage grabWindow(const QString& display, quint64 window)
{
    const QByteArray xwd =
        runTool(findTool(QStringLiteral("xwd")),
                {QStringLiteral("-silent"), QStringLiteral("-id"), QString::number(window)},
                displayEnvironment(display))
            .output;
    // The X Window Dump header: 25 big-endian 32-bit fields, then the window name, then the
    // colour map, then the rows.
    if (xwd.size() < 100)
        return {};
    const auto field = [&](int i) {
        return qFromBigEndian<quint32>(xwd.constData() + 4 * i);
    };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14),
                  greenMask = field(15), blueMask = field(16), colours = field(19);
    if (field(1) != 7 || bitsPerPixel != 32 || redMask != 0xff0000 || greenMask != 0xff00 ||
        blueMask != 0xff)
        return {};
    const qsizetype data = headerSize + 12 * qsizetype(colours);
    if (xwd.size() < data + qsizetype(bytesPerLine) * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        for (quint32 x = 0; x < width; ++x) {
            const char* p = xwd.constData() + data + y * bytesPerLine + 4 * x;
            const quint32 v =
                byteOrder == 0 ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
            image.setPixel(int(x), int(y), 0xff000000 | (v & 0xffffff));
        }
    }
    return image;
}

// True when xwininfo succeeds for the id, as ToolRun::ok judges it.
bool windowExists(const QString& display, quint64 window)
{
    return xwininfo(display, {QStringLiteral("-id"), QString::number(window)}).ok();
}

// The word after "Map State:" in xwininfo's report for the named window, such as IsViewable. It is
// empty when no window of that name is found or the line is missing.
QString mapStateOf(const QString& display, const QString& windowName)
{
    static const QRegularExpression state(QStringLiteral(R"(Map State:\s*(\S+))"));
    const QString out =
        QString::fromUtf8(xwininfo(display, {QStringLiteral("-name"), windowName}).output);
    return state.match(out).captured(1);
}

} // namespace vernoa::test
