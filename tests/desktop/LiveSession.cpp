/*
 * Starts and drives the child processes of the live tray tests: an Xvfb server, a private
 * dbus-daemon, and short-lived X tools (xwininfo, xwd) whose output is parsed. Every wait goes
 * through waitUntil, which runs this process's event loop in short slices. A Child's stdout
 * therefore reaches its buffer only while some wait is running. XServer and SessionBus each start
 * a Child and read the first fitting line it prints, a display number or a bus address. The X
 * helpers take that display string and a window id.
 */
#include "LiveSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

namespace vernoa::test {

QString findTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// Checks `done` before looking at the deadline, so a condition that already holds returns true
// even with zero milliseconds. Each round handles pending events for at most 20 ms and then sleeps
// 10 ms.
bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void settle(int milliseconds)
{
    // The condition never holds, so this always runs for the full time, and the false result is
    // dropped.
    waitUntil([] { return false; }, milliseconds);
}

Child::~Child()
{
    // Kills a child that is still running and waits up to 5 seconds to reap it. A Child that was
    // never started (null m_process) or has already ended is left alone.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool Child::start(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    // Output is collected only when Qt delivers readyRead, which happens while the event loop
    // runs, for example inside waitUntil.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput,
                     [this] { m_stdout += m_process->readAllStandardOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError,
                     [this] { m_stderr += m_process->readAllStandardError(); });
    m_process->start(program, arguments);
    return m_process->waitForStarted(10000);
}

bool Child::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QStringList Child::lines() const
{
    QStringList all = QString::fromUtf8(m_stdout).split(QLatin1Char('\n'));
    // Example: "a\nb" splits into ["a", "b"] and keeps ["a"]; "a\n" gives ["a", ""] and keeps
    // ["a"]; empty output gives [""] and keeps nothing.
    all.removeLast(); // the part after the last newline is not a line yet
    return all;
}

QString Child::waitForLine(const QString& prefix, int milliseconds)
{
    QString found;
    waitUntil(
        [&] {
            const QStringList all = lines();
            // Scans only lines that have not been handed out yet. A match moves m_consumed past
            // it, so earlier lines that did not start with the prefix are skipped for good. An
            // empty prefix matches any line.
            for (qsizetype i = m_consumed; i < all.size(); ++i) {
                if (all.at(i).startsWith(prefix)) {
                    m_consumed = i + 1;
                    found = all.at(i);
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    // Empty when the wait timed out, because found is set only on a match.
    return found;
}

bool Child::waitForExit(int milliseconds)
{
    return waitUntil([this] { return !isRunning(); }, milliseconds);
}

bool XServer::start()
{
    // -displayfd 1: the server picks a free display and writes its number to our pipe.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!m_child.start(findTool(QStringLiteral("Xvfb")),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")},
                       env))
        return false;
    // An empty prefix takes the first line Xvfb writes, its display number; for example "1\n"
    // becomes ":1". A timeout gives an empty line, which toInt rejects.
    const QString line = m_child.waitForLine(QString());
    bool ok = false;
    const int number = line.trimmed().toInt(&ok);
    if (!ok)
        return false;
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

QProcessEnvironment XServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forces the X11 platform plugin and removes the session's Wayland display, desktop name and
    // platform theme, so the program under test sees only this server.
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    // No bus unless a test brings its own: nothing may reach a desktop's session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent"));
    return env;
}

bool SessionBus::start()
{
    // The daemon's socket goes into the temporary directory; without a valid directory there is
    // nowhere to listen.
    if (!m_dir.isValid())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!m_child.start(findTool(QStringLiteral("dbus-daemon")),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:dir=") + m_dir.path()},
                       env))
        return false;
    // --print-address=1 writes the address to stdout. The first line starting with unix: is taken,
    // trimmed of its newline.
    m_address = m_child.waitForLine(QStringLiteral("unix:")).trimmed();
    return !m_address.isEmpty();
}

QByteArray runTool(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, int* exitCode)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The tools here (xwininfo, xwd, xdotool) answer at once; keep our event loop turning
    // meanwhile all the same.
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, 15000);
    // A crashed tool reports -1 instead of an exit code, so callers that check for 0 treat a crash
    // as failure.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

namespace {
QProcessEnvironment displayEnvironment(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}
} // namespace

QStringList ancestorNames(const QString& display, quint64 window)
{
    static const QRegularExpression parent(
        QStringLiteral(R"(Parent window id: (0x[0-9a-f]+)\s*(.*))"));
    QStringList names;
    // Follows parent ids at most 20 levels up. A parent id of 0 ends the chain without adding a
    // name, so the last name added belongs to the window whose parent is 0. Output with no parent
    // line stops early and keeps the names found so far.
    for (int depth = 0; depth < 20 && window != 0; ++depth) {
        const QString out = QString::fromUtf8(
            runTool(findTool(QStringLiteral("xwininfo")),
                    {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(window)},
                    displayEnvironment(display)));
        const QRegularExpressionMatch m = parent.match(out);
        if (!m.hasMatch())
            break;
        // The id is read as hex; for example "0x400001" gives 4194305.
        window = m.captured(1).toULongLong(nullptr, 16);
        if (window != 0)
            names << m.captured(2).trimmed();
    }
    return names;
}

QImage grabWindow(const QString& display, quint64 window)
{
    const QByteArray xwd =
        runTool(findTool(QStringLiteral("xwd")),
                {QStringLiteral("-silent"), QStringLiteral("-id"), QString::number(window)},
                displayEnvironment(display));
    // The X Window Dump header: 25 big-endian 32-bit fields, then the window name, then the
    // colour map, then the rows.
    if (xwd.size() < 100)
        return {};
    // Reads header field i as a big-endian 32-bit value at byte 4*i. The 100-byte size check keeps
    // fields 0 to 24 inside the buffer.
    const auto field = [&](int i) {
        return qFromBigEndian<quint32>(xwd.constData() + 4 * i);
    };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14),
                  greenMask = field(15), blueMask = field(16), colours = field(19);
    // Only version 7 dumps with 32 bits per pixel, and red, green and blue in the low three bytes,
    // are decoded. Any other layout yields a null image.
    if (field(1) != 7 || bitsPerPixel != 32 || redMask != 0xff0000 || greenMask != 0xff00 ||
        blueMask != 0xff)
        return {};
    // Rows start after the header, which includes the window name, and after one 12-byte entry per
    // colour. For example, a 120-byte header with 0 colours puts row y at byte 120 + y *
    // bytesPerLine.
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

bool windowExists(const QString& display, quint64 window)
{
    // Stays -1 if xwininfo crashes; only exit code 0 counts as the window existing.
    int code = -1;
    runTool(findTool(QStringLiteral("xwininfo")), {QStringLiteral("-id"), QString::number(window)},
            displayEnvironment(display), &code);
    return code == 0;
}

QString mapStateOf(const QString& display, const QString& windowName)
{
    static const QRegularExpression state(QStringLiteral(R"(Map State:\s*(\S+))"));
    const QString out = QString::fromUtf8(runTool(findTool(QStringLiteral("xwininfo")),
                                                  {QStringLiteral("-name"), windowName},
                                                  displayEnvironment(display)));
    // With no match, for example when no window has that name, the capture is empty.
    return state.match(out).captured(1);
}

} // namespace vernoa::test
