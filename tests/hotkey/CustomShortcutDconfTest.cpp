// The desktop's custom shortcut through real dconf: dconf-service on a private bus, the program
// in a process of its own (GIO settles its settings backend once per process) with the backend
// the factory picks for a GNOME session on Wayland, and the dconf tool reading and writing the
// stored settings as GNOME Settings and gsd-media-keys would see them.
#include "hotkey/HotkeyPrinters.h"

#include "support/LiveTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vernoa {
namespace {

using namespace vernoa::test;

// Each path ends in a slash, so key names are appended directly; kList is the key holding the list
// of custom binding folders.
const QString kFolder = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/");
const QString kList = kFolder + QStringLiteral("custom-keybindings");
// kUsers is a binding the user already had and the tests must leave alone; kOurs is the folder the
// program itself is expected to write.
const QString kUsers = kFolder + QStringLiteral("custom-keybindings/custom0/");
const QString kOurs = kFolder + QStringLiteral("custom-keybindings/vernoa/");

// Each test runs in a throwaway home with its own dconf service on a private bus, so the user's
// real settings are never read or written.
class CustomShortcutDconf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the dconf tool nothing can be seeded or checked, so the whole test is skipped
        // rather than failed.
        m_dconf = findTool(QStringLiteral("dconf"));
        if (m_dconf.isEmpty())
            GTEST_SKIP() << "dconf missing (Debian package dconf-cli)";
        ASSERT_TRUE(m_home.isValid());
        QDir home(m_home.path());
        for (const char* d : {"config", "data", "run"})
            ASSERT_TRUE(home.mkpath(QLatin1String(d)));
        // The runtime folder is made owner-only, as the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        // Dropped so the probe sees only the session described below and the system's schemas.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "GSETTINGS_SCHEMA_DIR"})
            m_env.remove(QLatin1String(name));
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        // A bus address that leads nowhere, so nothing started with this environment can reach the
        // real session bus before the private one exists.
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent"));
        // The private bus gets the dconf service name; if it cannot start, the test is skipped
        // rather than failed.
        m_bus = std::make_unique<PrivateBus>(QStringList{QStringLiteral("ca.desrt.dconf")}, m_env);
        if (!m_bus->start())
            GTEST_SKIP() << m_bus->error().toStdString();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        // Makes GIO store settings through dconf, so the probe's writes land where the dconf tool
        // reads them.
        m_env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        // GNOME on Wayland, where no program may grab keys and the portal has no shortcuts.
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        m_env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));

        // The user's own shortcut, there before Vernoa.
        write(kList, QStringLiteral("['%1']").arg(kUsers));
        // Seeded in every test so each can check the program keeps this entry and its place in the
        // list.
        write(kUsers + QStringLiteral("name"), QStringLiteral("'Terminal'"));
        write(kUsers + QStringLiteral("command"), QStringLiteral("'x-terminal-emulator'"));
        write(kUsers + QStringLiteral("binding"), QStringLiteral("'<Super>t'"));
    }

    // A failed assertion here ends only this helper; the calling test goes on and is reported as
    // failed.
    void write(const QString& key, const QString& value)
    {
        const ToolRun r = runTool(m_dconf, {QStringLiteral("write"), key, value}, m_env);
        ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    }
    // A key that is unset reads back as an empty string, which the tests use to check that an
    // entry was removed.
    QString read(const QString& key)
    {
        return QString::fromUtf8(runTool(m_dconf, {QStringLiteral("read"), key}, m_env).output)
            .trimmed();
    }

    // Starts the program's hotkey and checks the factory chose the custom shortcut.
    std::unique_ptr<LineProcess> start()
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; a failed start shows up as an empty ready line.
        auto probe = std::make_unique<LineProcess>();
        EXPECT_TRUE(probe->start(QStringLiteral(VERNOA_CUSTOM_SHORTCUT_PROBE), {}, m_env));
        const QString ready = probe->waitForLine(QStringLiteral("ready "));
        EXPECT_TRUE(ready.startsWith(QLatin1String("ready custom-shortcut ")))
            << ready.toStdString() << probe->errorOutput().toStdString();
        return probe;
    }

    // Returns the first line starting with "result ", or an empty string if none arrives.
    QString registerHotkey(LineProcess& probe, int virtualKey, int modifiers)
    {
        probe.send(QStringLiteral("register %1 %2").arg(virtualKey).arg(modifiers));
        return probe.waitForLine(QStringLiteral("result "));
    }

    QTemporaryDir m_home;
    QString m_dconf;
    QProcessEnvironment m_env;
    std::unique_ptr<PrivateBus> m_bus;
};

TEST_F(CustomShortcutDconf, TheEntryLandsInDconfAndIsGoneAfterRelease)
{
    std::unique_ptr<LineProcess> probe = start();
    // With modifier 2 this is the key stored below as <Control>F12; 'Q' with the same 2 is
    // reported as Ctrl+Q in a later test.
    ASSERT_EQ(registerHotkey(*probe, 123, 2), QStringLiteral("result registered "))
        << probe->errorOutput().toStdString();

    // The program's folder is appended after the user's, not put in its place.
    EXPECT_EQ(read(kList), QStringLiteral("['%1', '%2']").arg(kUsers, kOurs));
    EXPECT_EQ(read(kOurs + QStringLiteral("name")), QStringLiteral("'ヴェルノア: 壁紙を変更'"));
    EXPECT_EQ(read(kOurs + QStringLiteral("binding")), QStringLiteral("'<Control>F12'"));
    // The program's own path, quoted for the desktop (dconf shows a text holding ' in "").
    EXPECT_EQ(
        read(kOurs + QStringLiteral("command")),
        QStringLiteral("\"'%1' --change\"").arg(QStringLiteral(VERNOA_CUSTOM_SHORTCUT_PROBE)));
    EXPECT_EQ(read(kUsers + QStringLiteral("binding")), QStringLiteral("'<Super>t'"));

    // The key changed in GNOME Settings reaches the program.
    write(kOurs + QStringLiteral("binding"), QStringLiteral("'<Control><Alt>w'"));
    // Reported back in the same numbers register takes, with one more modifier bit set for the
    // added Alt.
    EXPECT_EQ(probe->waitForLine(QStringLiteral("combination ")),
              QStringLiteral("combination 87 3"));

    probe->send(QStringLiteral("unregister"));
    ASSERT_FALSE(probe->waitForLine(QStringLiteral("unregistered")).isEmpty());
    // After unregistering, the list again holds only the user's folder and the program's keys read
    // as unset.
    EXPECT_EQ(read(kList), QStringLiteral("['%1']").arg(kUsers));
    EXPECT_EQ(read(kOurs + QStringLiteral("binding")), QString());
    EXPECT_EQ(read(kOurs + QStringLiteral("command")), QString());
    EXPECT_EQ(read(kUsers + QStringLiteral("name")), QStringLiteral("'Terminal'"));
}

TEST_F(CustomShortcutDconf, TheProgramEndingTakesItsEntryAlong)
{
    std::unique_ptr<LineProcess> probe = start();
    ASSERT_EQ(registerHotkey(*probe, 123, 2), QStringLiteral("result registered "));
    ASSERT_EQ(read(kList), QStringLiteral("['%1', '%2']").arg(kUsers, kOurs));
    // Quits without unregistering first, so the entry is removed by the program's ending alone.
    probe->send(QStringLiteral("quit"));
    ASSERT_TRUE(probe->waitForExit());
    EXPECT_EQ(read(kList), QStringLiteral("['%1']").arg(kUsers));
}

TEST_F(CustomShortcutDconf, AnEntryLeftInDconfIsUsedAgain)
{
    // What a run killed while registered leaves behind.
    write(kList, QStringLiteral("['%1', '%2']").arg(kOurs, kUsers));
    write(kOurs + QStringLiteral("binding"), QStringLiteral("'<Control>F11'"));
    std::unique_ptr<LineProcess> probe = start();
    ASSERT_EQ(registerHotkey(*probe, 123, 2), QStringLiteral("result registered "));
    EXPECT_EQ(read(kList), QStringLiteral("['%1', '%2']").arg(kOurs, kUsers));
    // The stale <Control>F11 is overwritten with the binding just asked for.
    EXPECT_EQ(read(kOurs + QStringLiteral("binding")), QStringLiteral("'<Control>F12'"));
}

TEST_F(CustomShortcutDconf, AKeyGnomeUsesIsTaken)
{
    // The window manager's close action already claims Ctrl+Q through <Primary>q, so registering
    // it must be refused and nothing added to the list.
    write(QStringLiteral("/org/gnome/desktop/wm/keybindings/close"),
          QStringLiteral("['<Alt>F4', '<Primary>q']"));
    std::unique_ptr<LineProcess> probe = start();
    const QString result = registerHotkey(*probe, 'Q', 2);
    EXPECT_TRUE(result.startsWith(QLatin1String("result taken Ctrl+Q "))) << result.toStdString();
    EXPECT_EQ(read(kList), QStringLiteral("['%1']").arg(kUsers));
}

// dconf takes a write without a bus and drops it later, with only a warning on the terminal.
TEST_F(CustomShortcutDconf, DconfWithoutABusIsAFailureNotASuccess)
{
    // Set after SetUp has seeded dconf, so only the probe loses the bus; the failure text must
    // name dconf.
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=/nonexistent"));
    std::unique_ptr<LineProcess> probe = start();
    const QString result = registerHotkey(*probe, 123, 2);
    EXPECT_TRUE(result.startsWith(QLatin1String("result failed "))) << result.toStdString();
    EXPECT_TRUE(result.contains(QLatin1String("dconf"))) << result.toStdString();
}

} // namespace
} // namespace vernoa
