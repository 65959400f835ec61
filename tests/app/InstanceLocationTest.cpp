// Where the instance socket and lock live on Unix: only in a folder of this user's alone. A folder
// that another user made, or may write to, is never used; what another user placed there is
// neither spoken to nor obeyed; a socket path longer than the system takes is said at once.
// Another user's files are made by handing them to "nobody", which only root may do: those
// cases are skipped for other users.
#include "platform/InstanceLocation.h"
#include "app/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <optional>

using namespace vernoa;
using namespace std::chrono_literals;

namespace {

constexpr uid_t kNobody = 65534;

// An environment variable set (or unset) for one test.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

bool isRoot()
{
    return ::geteuid() == 0;
}

// Makes `path` another user's, as that user would have made it.
bool giveToAnotherUser(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

struct Status
{
    bool exists = false;
    bool isFolder = false;
    bool isLink = false;
    uid_t owner = 0;
    mode_t mode = 0;
};
Status statusOf(const QString& path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, S_ISDIR(status.st_mode), S_ISLNK(status.st_mode), status.st_uid,
            status.st_mode & 07777};
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).path();
}

// The folder of the user's own that the start makes in `temp` when there is no private
// runtime folder.
QString ownFolderIn(const QTemporaryDir& temp)
{
    return QDir(temp.path()).filePath(QStringLiteral("vernoa-%1").arg(::geteuid()));
}

const QString kProgram = QStringLiteral("/opt/vernoa");

} // namespace

TEST(InstanceLocation, ThePrivateRuntimeFolderIsUsed)
{
    QTemporaryDir runtime; // mode 0700, this user's
    QTemporaryDir temp;
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
    const ScopedVariable tempVariable("TMPDIR", temp.path());

    const InstanceLocation location = instanceLocation(kProgram);
    EXPECT_EQ(folderOf(location.serverName), runtime.path());
    EXPECT_EQ(folderOf(location.lockFile), runtime.path());
    EXPECT_FALSE(statusOf(ownFolderIn(temp)).exists);
}

TEST(InstanceLocation, WithoutAPrivateRuntimeFolderTheUserGetsAFolderOfItsOwn)
{
    QTemporaryDir top;
    const QString file = top.filePath(QStringLiteral("a-file"));
    QFile(file).open(QIODevice::WriteOnly);
    const struct
    {
        const char* what;
        std::optional<QString> runtime;
        mode_t mode; // the runtime folder's, when the case makes one
        bool anotherUsers;
    } cases[] = {
        {"no XDG_RUNTIME_DIR (su, cron, no logind)", std::nullopt, 0, false},
        {"an empty XDG_RUNTIME_DIR", QString(), 0, false},
        {"a relative XDG_RUNTIME_DIR", QStringLiteral("run/user"), 0, false},
        {"a runtime folder that does not exist", top.filePath(QStringLiteral("gone")), 0, false},
        {"a runtime folder that is a file", file, 0, false},
        {"a runtime folder others may read", top.filePath(QStringLiteral("r755")), 0755, false},
        {"a runtime folder others may write to", top.filePath(QStringLiteral("r777")), 0777, false},
        {"another user's runtime folder", top.filePath(QStringLiteral("theirs")), 0700, true},
    };
    for (const auto& c : cases) {
        if (c.anotherUsers && !isRoot())
            continue; // only root can make a folder another user's
        if (c.mode != 0) {
            ASSERT_TRUE(QDir().mkpath(*c.runtime));
            ASSERT_EQ(::chmod(QFile::encodeName(*c.runtime).constData(), c.mode), 0);
            if (c.anotherUsers) {
                ASSERT_TRUE(giveToAnotherUser(*c.runtime));
            }
        }
        QTemporaryDir temp;
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", c.runtime);
        const ScopedVariable tempVariable("TMPDIR", temp.path());

        const InstanceLocation location = instanceLocation(kProgram);
        EXPECT_EQ(folderOf(location.serverName), ownFolderIn(temp)) << c.what;
        EXPECT_EQ(folderOf(location.lockFile), ownFolderIn(temp)) << c.what;
        const Status own = statusOf(ownFolderIn(temp));
        EXPECT_TRUE(own.isFolder) << c.what;
        EXPECT_EQ(own.owner, ::geteuid()) << c.what;
        EXPECT_EQ(own.mode, mode_t(0700)) << c.what;
        // The same place for every start, so two starts meet.
        EXPECT_EQ(instanceLocation(kProgram).serverName, location.serverName) << c.what;
    }
}

TEST(InstanceLocation, AFolderInItsPlaceThatIsNotTheUsersAloneStopsTheStartAtOnce)
{
    QTemporaryDir mine; // a private folder of the user's own, for the link to point at
    const struct
    {
        const char* what;
        bool anotherUsers;
        mode_t mode;
        bool link;
    } cases[] = {
        {"made first by another user", true, 0700, false},
        {"made first by another user, open to all", true, 0777, false},
        {"the user's own but open to others", false, 0777, false},
        {"a link to a private folder", false, 0, true},
    };
    for (const auto& c : cases) {
        if (c.anotherUsers && !isRoot())
            continue;
        QTemporaryDir temp;
        const QString planted = ownFolderIn(temp);
        if (c.link) {
            ASSERT_TRUE(QFile::link(mine.path(), planted));
        } else {
            ASSERT_TRUE(QDir().mkpath(planted));
            ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), c.mode), 0);
            if (c.anotherUsers) {
                ASSERT_TRUE(giveToAnotherUser(planted));
            }
        }
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", std::nullopt);
        const ScopedVariable tempVariable("TMPDIR", temp.path());

        InstanceChannel channel(instanceLocation(kProgram));
        EXPECT_EQ(channel.claim(InstanceCommand::Change, 15s), InstanceChannel::Claim::Failed)
            << c.what;
        EXPECT_FALSE(channel.isPrimary()) << c.what;
        EXPECT_TRUE(channel.errorText().contains(planted)) << channel.errorText().toStdString();
        EXPECT_TRUE(channel.errorText().contains(QStringLiteral("XDG_RUNTIME_DIR")))
            << channel.errorText().toStdString();
        // Nothing was placed in it, nor beside it.
        EXPECT_TRUE(QDir(mine.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
            << c.what;
        EXPECT_EQ(
            QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
            QStringList{QFileInfo(planted).fileName()})
            << c.what;
    }
}

TEST(InstanceLocation, ASocketPathTooLongForTheSystemIsSaidAtOnce)
{
    QTemporaryDir top;
    // A private runtime folder whose path leaves no room for the socket's name.
    QString runtime = top.path();
    while (QFile::encodeName(runtime).size() < 100)
        runtime += QStringLiteral("/long-folder-name");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime);

    InstanceChannel channel(instanceLocation(kProgram));
    EXPECT_EQ(channel.claim(InstanceCommand::None, 15s), InstanceChannel::Claim::Failed);
    const QString said = channel.errorText();
    EXPECT_TRUE(said.contains(runtime)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("bytes"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("does not answer"))) << said.toStdString();

    // A runtime folder just short enough still works.
    QTemporaryDir shortRuntime;
    const ScopedVariable shorter("XDG_RUNTIME_DIR", shortRuntime.path());
    InstanceChannel fits(instanceLocation(kProgram));
    ASSERT_EQ(fits.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary)
        << fits.errorText().toStdString();
    EXPECT_TRUE(fits.listen()) << fits.errorText().toStdString();
}

TEST(InstanceLocation, OnlyTheHolderMayReadTheLockFile)
{
    QTemporaryDir runtime;
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
    const InstanceLocation location = instanceLocation(kProgram);
    InstanceChannel channel(location);
    ASSERT_EQ(channel.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary);
    EXPECT_EQ(statusOf(location.lockFile).mode, mode_t(0600));
}

TEST(InstanceLocation, ASocketThatIsNotTheUsersOwnIsNeverSpokenTo)
{
    if (!isRoot())
        GTEST_SKIP() << "only root can make a socket another user's";
    QTemporaryDir runtime;
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
    const InstanceLocation location = instanceLocation(kProgram);

    // Someone else listening where the running Vernoa would, and saying every command is done.
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(location.serverName)) << impostor.errorString().toStdString();
    ASSERT_TRUE(giveToAnotherUser(location.serverName));
    int heard = 0;
    QObject::connect(&impostor, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = impostor.nextPendingConnection()) {
            ++heard;
            socket->write("ok\n");
            socket->flush();
        }
    });

    auto later = std::async(std::launch::async, [location] {
        InstanceChannel channel(location);
        const InstanceChannel::Claim claim = channel.claim(InstanceCommand::Change, 5s);
        return std::pair{claim, channel.errorText()};
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return later.wait_for(0ms) == std::future_status::ready; }, 30000));
    const auto [claim, error] = later.get();
    // Not handed over: this start is the one, and changes the wallpaper itself.
    EXPECT_EQ(claim, InstanceChannel::Claim::Primary) << error.toStdString();
    EXPECT_EQ(heard, 0);
}

TEST(InstanceLocation, ALockFileThatIsNotTheUsersOwnBlocksNothing)
{
    if (!isRoot())
        GTEST_SKIP() << "only root can make a lock file another user's";
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "flock (util-linux) is not installed";
    QTemporaryDir runtime;
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
    const InstanceLocation location = instanceLocation(kProgram);

    // Another user's lock file, held by a process that does not end.
    QFile lock(location.lockFile);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    ASSERT_TRUE(giveToAnotherUser(location.lockFile));
    QProcess holder;
    // The holder waits for the lock: a probe below may hold it for a moment when it comes.
    holder.start(flock, {location.lockFile, QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // flock has taken the lock once the file is open in its child.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QProcess probe;
            probe.start(flock,
                        {QStringLiteral("--nonblock"), location.lockFile, QStringLiteral("true")});
            return probe.waitForFinished(10000) && probe.exitCode() != 0;
        },
        10000))
        << holder.readAllStandardError().toStdString();

    InstanceChannel channel(location);
    EXPECT_EQ(channel.claim(InstanceCommand::None, 2s), InstanceChannel::Claim::Primary)
        << channel.errorText().toStdString();
    EXPECT_EQ(statusOf(location.lockFile).owner, ::geteuid());
    holder.kill();
    holder.waitForFinished(10000);
}
