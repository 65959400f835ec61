// The hotkey through the real desktop portal: xdg-desktop-portal with Plasma's backend
// (xdg-desktop-portal-kde) and kglobalaccel5 on a private session bus, on Xvfb. Plasma's
// backend binds no key by itself and leaves it to the user, who assigns it in System Settings;
// here the test assigns it through kglobalaccel's own D-Bus interface, as System Settings
// does, and presses it with xdotool.
#include "hotkey/HotkeyPrinters.h"

#include "desktop/hotkey/HotkeyController.h"
#include "platform/hotkey/PortalGlobalHotkey.h"
#include "support/LiveTools.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

const QString kAppId = QStringLiteral("io.github.vernoa.Vernoa");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.kde");
const QString kGlobalAccel = QStringLiteral("org.kde.kglobalaccel");
const QString kGlobalAccelInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
// Ctrl+Alt+W as a Qt key code, the way kglobalaccel stores keys.
constexpr int kCtrlAltW = 0x04000000 | 0x08000000 | 0x57;
// kglobalaccel's SetPresent: the action's owner is running, so its key is grabbed.
constexpr uint kSetPresent = 2;

// The program a D-Bus service file on this machine starts, or empty when it is not installed.
QString activatedProgram(const QString& service)
{
    const QString file = systemServiceFile(service);
    if (file.isEmpty())
        return {};
    const QString exec = QSettings(file, QSettings::IniFormat)
                             .value(QStringLiteral("D-BUS Service/Exec"))
                             .toString()
                             .section(QLatin1Char(' '), 0, 0);
    return QFileInfo(exec).isExecutable() ? exec : QString();
}

// What the portal tells every listener about shortcuts, seen on a connection of its own (and
// delivered in this thread).
class ShortcutsChangedRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QDBusMessage> seen;

public slots:
    void record(const QDBusMessage& message) { seen << message; }
};

class RealShortcutsPortal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"dbus-daemon", "Xvfb", "xdotool"}) {
            if (findTool(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        const struct
        {
            QString service;
            const char* package;
        } services[] = {
            {kPortal, "xdg-desktop-portal"},
            {kPortalBackend, "xdg-desktop-portal-kde"},
            {kGlobalAccel, "libkf5globalaccel-bin"},
        };
        for (const auto& s : services) {
            if (activatedProgram(s.service).isEmpty())
                GTEST_SKIP() << s.service.toStdString() << " cannot be started (package "
                             << s.package << ")";
        }
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_xvfb.start()) << m_xvfb.error().toStdString();

        // A Plasma session as far as the portal and kglobalaccel see it: the desktop's name
        // (the portal picks its backend by it), the X display, and a home of the test's own
        // where kglobalaccel keeps the keys it is given.
        QProcessEnvironment env = m_xvfb.clientEnvironment();
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = m_home.filePath(QString::fromLatin1(name));
            QDir().mkpath(dir);
            env.insert(QString::fromLatin1(name), dir);
        }
        // A temporary folder is only its owner's (mode 700), as the runtime folder must be.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        m_bus =
            std::make_unique<PrivateBus>(QStringList{kPortal, kPortalBackend, kGlobalAccel}, env);
        ASSERT_TRUE(m_bus->start()) << m_bus->error().toStdString();
        m_settings = m_bus->connect(QStringLiteral("system-settings"));
        ASSERT_TRUE(m_settings.isConnected());

        // The first call starts the portal, which starts its backend: safety net only.
        QDBusMessage get =
            QDBusMessage::createMethodCall(
                kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
            << QStringLiteral("org.freedesktop.portal.GlobalShortcuts")
            << QStringLiteral("version");
        const QDBusMessage version = m_settings.call(get, QDBus::Block, kLiveWaitMs);
        ASSERT_EQ(version.type(), QDBusMessage::ReplyMessage)
            << version.errorMessage().toStdString();
        ASSERT_TRUE(m_settings.connect(kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                       QStringLiteral("ShortcutsChanged"), &m_recorder,
                                       SLOT(record(QDBusMessage))));
    }

    void TearDown() override
    {
        // The services the bus started end here, while the bus that started them can still
        // collect them: left to notice the bus go, they would outlive it.
        if (!m_settings.isConnected())
            return;
        QList<pid_t> pids;
        for (const QString& name : {kPortal, kPortalBackend, kGlobalAccel}) {
            const QDBusMessage reply = m_settings.call(
                QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("GetConnectionUnixProcessID"))
                << name);
            const auto pid = static_cast<pid_t>(reply.arguments().value(0).toUInt());
            if (reply.type() == QDBusMessage::ReplyMessage && pid > 0 && ::kill(pid, SIGTERM) == 0)
                pids << pid;
        }
        const auto gone = [&pids] {
            return std::all_of(pids.cbegin(), pids.cend(),
                               [](pid_t pid) { return ::kill(pid, 0) != 0; });
        };
        if (!waitUntil(gone, kLiveWaitMs)) {
            for (const pid_t pid : std::as_const(pids))
                ::kill(pid, SIGKILL);
        }
    }

    QDBusMessage callGlobalAccel(const QString& path, const QString& interface,
                                 const QString& method, const QList<QVariant>& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kGlobalAccel, path, interface, method);
        call.setArguments(arguments);
        return m_settings.call(call, QDBus::Block, kLiveWaitMs);
    }

    // The kglobalaccel components holding an action named like Vernoa's shortcut.
    QStringList componentsWithOurShortcut()
    {
        QStringList found;
        const QDBusMessage all =
            callGlobalAccel(QStringLiteral("/kglobalaccel"), kGlobalAccelInterface,
                            QStringLiteral("allComponents"));
        EXPECT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
        if (all.arguments().isEmpty())
            return found;
        const auto paths = qdbus_cast<QList<QDBusObjectPath>>(all.arguments().constFirst());
        for (const QDBusObjectPath& path : paths) {
            const QDBusMessage names =
                callGlobalAccel(path.path(), kComponentInterface, QStringLiteral("shortcutNames"));
            if (!names.arguments().isEmpty() &&
                names.arguments().constFirst().toStringList().contains(
                    PortalGlobalHotkey::shortcutId()))
                found << path.path();
        }
        return found;
    }

    // The user gives the shortcut Ctrl+Alt+W in the desktop's settings.
    void assignCtrlAltW(const QString& component)
    {
        const QStringList action = {component, PortalGlobalHotkey::shortcutId(),
                                    QStringLiteral("ヴェルノア"), QStringLiteral("壁紙を変更")};
        const QDBusMessage registered =
            callGlobalAccel(QStringLiteral("/kglobalaccel"), kGlobalAccelInterface,
                            QStringLiteral("doRegister"), {action});
        ASSERT_EQ(registered.type(), QDBusMessage::ReplyMessage)
            << registered.errorMessage().toStdString();
        const QDBusMessage given = callGlobalAccel(
            QStringLiteral("/kglobalaccel"), kGlobalAccelInterface, QStringLiteral("setShortcut"),
            {action, QVariant::fromValue(QList<int>{kCtrlAltW}), kSetPresent});
        ASSERT_EQ(given.type(), QDBusMessage::ReplyMessage) << given.errorMessage().toStdString();
        // kglobalaccel answers the keys it really gave: none when another action holds it.
        ASSERT_EQ(qdbus_cast<QList<int>>(given.arguments().value(0)), QList<int>{kCtrlAltW});
    }

    bool press(const QString& keys)
    {
        return runTool(findTool(QStringLiteral("xdotool")), {QStringLiteral("key"), keys},
                       m_xvfb.clientEnvironment())
            .ok();
    }

    QTemporaryDir m_home;
    XvfbServer m_xvfb;
    std::unique_ptr<PrivateBus> m_bus;
    QDBusConnection m_settings{QString()};
    ShortcutsChangedRecorder m_recorder;
};

TEST_F(RealShortcutsPortal, TheKeyTheUserAssignsLaterChangesTheWallpaperWithoutARestart)
{
    QDBusConnection appBus = m_bus->connect(QStringLiteral("vernoa"));
    ASSERT_TRUE(PortalGlobalHotkey::isAvailable(appBus));
    PortalGlobalHotkey hotkey(appBus, kAppId);
    HotkeyController controller(&hotkey);
    QSignalSpy notices(&controller, &HotkeyController::registrationNotice);
    QSignalSpy failures(&controller, &HotkeyController::registrationFailed);
    QSignalSpy changes(&controller, &HotkeyController::changeRequested);

    // Plasma 5.27 answers the binding with no key: the user is told where to assign one, and
    // the box stays on.
    EXPECT_TRUE(controller.setEnabled(true));
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty() || !failures.isEmpty(); }))
        << "the portal did not answer";
    ASSERT_EQ(failures.count(), 0) << failures[0][0].toString().toStdString();
    EXPECT_TRUE(notices[0][0].toString().contains(QStringLiteral("Ctrl+F12")));
    EXPECT_TRUE(controller.state().checked);
    EXPECT_TRUE(controller.state().pending);

    // The portal registered nothing in kglobalaccel: the key is the user's to give. What it
    // delivers are the presses of the key kglobalaccel holds under the session's name; the
    // test gives one there through kglobalaccel's own interface, as System Settings does.
    EXPECT_TRUE(componentsWithOurShortcut().isEmpty());
    ASSERT_NO_FATAL_FAILURE(assignCtrlAltW(PortalGlobalHotkey::sessionToken()));
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+w")));
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); })) << "the press did not arrive";
    EXPECT_FALSE(controller.state().pending);
    EXPECT_TRUE(controller.state().checked);
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(failures.count(), 0);

    // Plasma 5.27 reports the key only by delivering it: no ShortcutsChanged, and the field
    // keeps the combination Vernoa proposed. Where the portal does report it, the field
    // shows it.
    const bool reported = !m_recorder.seen.isEmpty();
    EXPECT_EQ(controller.state().keyText, reported ? QStringLiteral("W") : QStringLiteral("F12"));
    EXPECT_EQ(controller.state().alt, reported);

    // A second press, a second change.
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+w")));
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 2; }));

    // Off and on again: the new session takes the name the closed one had, and the key
    // still works.
    EXPECT_FALSE(controller.setEnabled(false));
    EXPECT_TRUE(controller.setEnabled(true));
    ASSERT_TRUE(waitUntil([&] { return notices.count() == 2 || !failures.isEmpty(); }))
        << "the portal did not answer";
    ASSERT_EQ(failures.count(), 0) << failures[0][0].toString().toStdString();
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+w")));
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 3; })) << "the press did not arrive";

    // The next start, on a connection of its own: the key assigned in this run still works,
    // for the session carries the same name.
    controller.setEnabled(false);
    QDBusConnection nextBus = m_bus->connect(QStringLiteral("vernoa-next"));
    PortalGlobalHotkey nextHotkey(nextBus, kAppId);
    HotkeyController next(&nextHotkey);
    QSignalSpy nextNotices(&next, &HotkeyController::registrationNotice);
    QSignalSpy nextFailures(&next, &HotkeyController::registrationFailed);
    QSignalSpy nextChanges(&next, &HotkeyController::changeRequested);
    EXPECT_TRUE(next.setEnabled(true));
    // Plasma 5.27 lists no shortcuts for the session, so it is bound again and the user told
    // again; the key is there all the same.
    ASSERT_TRUE(waitUntil([&] {
        return !nextNotices.isEmpty() || !nextFailures.isEmpty() || !next.state().pending;
    })) << "the portal did not answer";
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+w")));
    ASSERT_TRUE(waitUntil([&] { return !nextChanges.isEmpty(); })) << "the press did not arrive";
    EXPECT_EQ(nextFailures.count(), 0);
    EXPECT_TRUE(next.state().checked);
    EXPECT_EQ(changes.count(), 3); // the first run's hotkey is off
}

} // namespace

#include "RealPortalHotkeyTest.moc"
