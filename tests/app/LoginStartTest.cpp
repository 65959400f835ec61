// Starting at sign-in through the XDG autostart entry, in a configuration folder of the test's
// own: the entry written and removed, its Exec line quoted so any path survives, the state read
// back as the desktops write it.
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vernoa;

namespace {
// Reads the whole file, or gives an empty array when it cannot be opened, so an entry that is
// missing reads as empty rather than failing the test.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString execLine(const QString& path)
{
    // Takes the first line starting with "Exec=" in any group and drops those five bytes of key; a
    // file without such a line, or with no file at all, gives an empty string.
    for (const QByteArray& line : contentsOf(path).split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}
} // namespace

TEST(XdgAutostart, OnWritesTheEntryAndOffRemovesIt)
{
    QTemporaryDir config;
    // The entry goes under the given configuration folder, in its autostart folder, so the user's
    // own configuration is never touched.
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/vernoa"));
    const QString entry =
        config.filePath(QStringLiteral("autostart/io.github.vernoa.Vernoa.desktop"));
    EXPECT_EQ(autostart.entryPath(), entry);
    EXPECT_FALSE(autostart.isEnabled());

    const LoginStart::Result on = autostart.setEnabled(true);
    EXPECT_TRUE(on.ok()) << on.systemText.toStdString();
    EXPECT_EQ(on.where, entry);
    EXPECT_TRUE(autostart.isEnabled());
    // The path is quoted even though it holds no space, so the same form serves every path.
    EXPECT_EQ(execLine(entry), QStringLiteral("\"/usr/bin/vernoa\""));
    EXPECT_TRUE(contentsOf(entry).startsWith("[Desktop Entry]\nType=Application\n"));

    // Twice on is still one entry; off twice is no error.
    EXPECT_TRUE(autostart.setEnabled(true).ok());
    // A second switch-on writes the same file again rather than adding a second entry.
    EXPECT_EQ(QDir(config.filePath(QStringLiteral("autostart"))).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(autostart.setEnabled(false).ok());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(autostart.isEnabled());
    // Switching off an entry that is already gone still reports success.
    EXPECT_TRUE(autostart.setEnabled(false).ok());
}

TEST(XdgAutostart, AnEntrySwitchedOffByTheDesktopCountsAsOff)
{
    QTemporaryDir config;
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/vernoa"));
    const struct
    {
        const char* extra;
        bool enabled;
    } cases[] = {
        {"", true},
        {"Hidden=true\n", false},
        {"Hidden=false\n", true},
        {"X-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Action x]\nHidden=true\n", true},
    };
    // Each case switches on first and then appends its lines. The expectations rely on this
    // writing the entry afresh: the Hidden=false case, which follows the Hidden=true case, is
    // expected to read as on.
    for (const auto& c : cases) {
        ASSERT_TRUE(autostart.setEnabled(true).ok());
        QFile file(autostart.entryPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(c.extra);
        file.close();
        // Only keys in the [Desktop Entry] group count: Hidden=true under a [Desktop Action x]
        // group leaves the entry on.
        EXPECT_EQ(autostart.isEnabled(), c.enabled) << c.extra;
    }
}

TEST(XdgAutostart, TheExecLineQuotesAnyPath)
{
    const struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/vernoa", R"("/usr/bin/vernoa")"},
        {"/home/u/My Programs/vernoa", R"("/home/u/My Programs/vernoa")"},
        {"/opt/ヴェルノア/vernoa", R"("/opt/ヴェルノア/vernoa")"},
        // ", `, $ and \ get a backslash inside the quotes, and every backslash is doubled once
        // more for the string value; % would be a field code.
        {R"(/tmp/a"b/vernoa)", R"("/tmp/a\\"b/vernoa")"},
        {"/tmp/$(reboot)/vernoa", R"("/tmp/\\$(reboot)/vernoa")"},
        {"/tmp/`id`/vernoa", R"("/tmp/\\`id\\`/vernoa")"},
        {R"(/tmp/back\slash/vernoa)", R"("/tmp/back\\\\slash/vernoa")"},
        {"/tmp/100%u/vernoa", R"("/tmp/100%%u/vernoa")"},
    };
    // Worked case: the path /tmp/a"b/vernoa becomes a\"b under the quotes, and doubling that
    // backslash for the string value gives a\\"b. A lone % becomes %% so it is not read as a field
    // code.
    for (const auto& c : cases)
        EXPECT_EQ(XdgAutostart::execArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec))
            << c.path;
}

TEST(XdgAutostart, APathTheEntryCannotHoldIsRefusedNotWritten)
{
    QTemporaryDir config;
    // A newline in the path cannot fit on the single Exec line.
    XdgAutostart autostart(config.path(), QStringLiteral("/tmp/two\nlines/vernoa"));
    const LoginStart::Result result = autostart.setEnabled(true);
    // The refusal is a Failed status with a reason, and no entry is left behind.
    EXPECT_EQ(result.code, LoginStart::Status::Failed);
    EXPECT_FALSE(result.systemText.isEmpty());
    EXPECT_FALSE(QFile::exists(autostart.entryPath()));
}

TEST(XdgAutostart, AProgramPathThatIsNotUtf8IsRefusedNotWritten)
{
    // A folder named in another encoding: Qt reads the name's bytes as replacement characters,
    // or cannot tell the program's own path at all. Neither names a file a desktop could start.
    const struct
    {
        const char* what;
        QString path;
    } cases[] = {
        {"a Latin-1 folder name", QFile::decodeName("/home/u/Programme f\xfcr/vernoa")},
        {"a Shift_JIS folder name", QFile::decodeName("/opt/\x83\x65\x83\x58\x83\x67/vernoa")},
        {"no path at all", QString()},
    };
    // Each case gets a fresh configuration folder, so no entry from an earlier case can make
    // isEnabled true.
    for (const auto& c : cases) {
        QTemporaryDir config;
        XdgAutostart autostart(config.path(), c.path);
        const LoginStart::Result result = autostart.setEnabled(true);
        EXPECT_EQ(result.code, LoginStart::Status::Failed) << c.what;
        EXPECT_FALSE(result.systemText.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(autostart.entryPath())) << c.what;
        EXPECT_FALSE(autostart.isEnabled()) << c.what;
        // entryText already gives nothing for such a path, so no text exists that could be
        // written.
        EXPECT_TRUE(XdgAutostart::entryText(c.path).isEmpty()) << c.what;
    }
    // Japanese in UTF-8 is text like any other.
    QTemporaryDir config;
    XdgAutostart japanese(config.path(), QStringLiteral("/opt/テスト/vernoa"));
    EXPECT_TRUE(japanese.setEnabled(true).ok());
}

TEST(XdgAutostart, AFolderThatCannotBeWrittenIsAFailureWithItsReason)
{
    QTemporaryDir config;
    // A file where the autostart folder should be.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    // A plain file named autostart stands where the folder must be made, so writing the entry has
    // to fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/vernoa"));
    const LoginStart::Result result = autostart.setEnabled(true);
    EXPECT_EQ(result.code, LoginStart::Status::Failed);
    // Even on failure, the result names the entry that could not be written.
    EXPECT_EQ(result.where, autostart.entryPath());
    EXPECT_FALSE(autostart.isEnabled());
}

TEST(XdgAutostart, TheEntryPassesTheDesktopFileValidator)
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The check needs the validator from the desktop-file utilities, and is skipped when it is not
    // installed.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QTemporaryDir config;
    // The second path holds a space, a quote, $, a backquote, a backslash and %, which together
    // cover every escape rule at once.
    for (const char* path : {"/usr/bin/vernoa", "/tmp/a \"b\" $c `d` \\e 100%/vernoa"}) {
        XdgAutostart autostart(config.path(), QString::fromUtf8(path));
        ASSERT_TRUE(autostart.setEnabled(true).ok());
        QProcess run;
        run.start(validator, {autostart.entryPath()});
        ASSERT_TRUE(run.waitForFinished(30000));
        const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
        EXPECT_EQ(run.exitCode(), 0) << path << ": " << said.toStdString();
        // Any output fails the test, warnings included, not just a non-zero exit code.
        EXPECT_TRUE(said.isEmpty()) << path << ": " << said.toStdString();
    }
}
