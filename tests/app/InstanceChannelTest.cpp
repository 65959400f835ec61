// One Vernoa per user and program folder, over a real local socket: a later start hands its
// command over, a start that finds nobody becomes the one, leftovers of a killed program and
// locks that nobody holds do not block, a command that meets the end of the running one is run
// by a new one, and what is not a command is refused.
#include "app/InstanceChannel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

using namespace vernoa;
using namespace std::chrono_literals;

namespace {

struct Place
{
    QTemporaryDir dir;
    InstanceLocation location() const
    {
        return {dir.filePath(QStringLiteral("vernoa-test")),
                dir.filePath(QStringLiteral("vernoa-test.lock")),
                {}};
    }
};

// A later start, in a thread of its own: it blocks until the running one answers, and the
// running one answers from this thread's event loop.
template <typename F> auto inAnotherStart(F work)
{
    auto result = std::async(std::launch::async, std::move(work));
    const bool done =
        QTest::qWaitFor([&] { return result.wait_for(0ms) == std::future_status::ready; }, 30000);
    EXPECT_TRUE(done);
    return result.get();
}

// What a raw client hears back for `line`; empty when the connection is dropped unanswered.
QByteArray answerTo(const QString& serverName, const QByteArray& line)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000))
        return "not connected";
    socket.write(line);
    QByteArray answer;
    // A dropped connection answers nothing; the loop ends either way.
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return answer.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
        },
        10000);
    return answer + socket.readAll();
}

} // namespace

TEST(InstanceChannel, TheFirstStartIsTheOneAndLaterStartsHandOverTheirCommand)
{
    Place place;
    InstanceChannel running(place.location());
    ASSERT_EQ(running.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary);
    EXPECT_TRUE(running.isPrimary());
    ASSERT_TRUE(running.listen()) << running.errorText().toStdString();
    QSignalSpy received(&running, &InstanceChannel::commandReceived);

    const struct
    {
        InstanceCommand sent;
        InstanceCommand arrives;
    } cases[] = {
        // A start with no command asks to see the window.
        {InstanceCommand::None, InstanceCommand::Show},
        {InstanceCommand::Show, InstanceCommand::Show},
        {InstanceCommand::Change, InstanceCommand::Change},
        {InstanceCommand::TimerOn, InstanceCommand::TimerOn},
        {InstanceCommand::TimerOff, InstanceCommand::TimerOff},
        {InstanceCommand::TimerToggle, InstanceCommand::TimerToggle},
        {InstanceCommand::Quit, InstanceCommand::Quit},
    };
    for (const auto& c : cases) {
        received.clear();
        const InstanceLocation location = place.location();
        const auto [claim, wasPrimary] = inAnotherStart([location, c] {
            InstanceChannel later(location);
            const InstanceChannel::Claim claim = later.claim(c.sent, 5s);
            return std::pair{claim, later.isPrimary()};
        });
        EXPECT_EQ(claim, InstanceChannel::Claim::Delivered) << commandWord(c.sent).toStdString();
        EXPECT_FALSE(wasPrimary);
        ASSERT_EQ(received.count(), 1) << commandWord(c.sent).toStdString();
        EXPECT_EQ(received.at(0).at(0).value<InstanceCommand>(), c.arrives);
    }
}

TEST(InstanceChannel, TheCommandIsAnsweredOnlyOnceItHasRun)
{
    Place place;
    InstanceChannel running(place.location());
    ASSERT_EQ(running.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary);
    ASSERT_TRUE(running.listen());
    bool acted = false;
    QObject::connect(&running, &InstanceChannel::commandReceived, [&acted] {
        QTest::qWait(300);
        acted = true;
    });
    const QString name = running.serverName();
    const auto delivery = inAnotherStart([name, &acted] {
        const auto d = InstanceChannel::deliver(name, InstanceCommand::Change, 10s);
        return std::pair{d, acted};
    });
    EXPECT_EQ(delivery.first, InstanceChannel::Delivery::Delivered);
    EXPECT_TRUE(delivery.second);
}

TEST(InstanceChannel, AStartThatFindsTheOneNotYetListeningWaitsThenSaysSo)
{
    Place place;
    InstanceChannel starting(place.location());
    ASSERT_EQ(starting.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary);

    InstanceChannel later(place.location());
    EXPECT_EQ(later.claim(InstanceCommand::Change, 300ms), InstanceChannel::Claim::Failed);
    EXPECT_FALSE(later.isPrimary());
    EXPECT_TRUE(later.errorText().contains(place.location().lockFile))
        << later.errorText().toStdString();

    // Once it listens, the same start gets through.
    ASSERT_TRUE(starting.listen());
    const InstanceLocation location = place.location();
    EXPECT_EQ(inAnotherStart([location] {
                  InstanceChannel again(location);
                  return again.claim(InstanceCommand::Change, 2s);
              }),
              InstanceChannel::Claim::Delivered);
}

TEST(InstanceChannel, LeftoversOfAKilledProgramDoNotBlockANewStart)
{
    Place place;
    const InstanceLocation location = place.location();
    // A process that has ended, as a program killed with SIGKILL has.
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(gone.waitForStarted(10000));
    const qint64 deadPid = gone.processId();
    gone.kill();
    ASSERT_TRUE(gone.waitForFinished(10000));
    QFile lock(location.lockFile);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nvernoa\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();
    // Its socket file, still in place.
    QFile socketFile(location.serverName);
    ASSERT_TRUE(socketFile.open(QIODevice::WriteOnly));
    socketFile.close();

    InstanceChannel next(location);
    ASSERT_EQ(next.claim(InstanceCommand::None, 2s), InstanceChannel::Claim::Primary)
        << next.errorText().toStdString();
    EXPECT_TRUE(next.listen()) << next.errorText().toStdString();
}

TEST(InstanceChannel, ALeftoverLockThatNamesThisVeryProcessIsStale)
{
    // In a fresh PID namespace (a sandbox), or when Wine's server starts again, the next start
    // can get the killed program's PID: its lock then names a running program of the same name,
    // this one, which holds no lock.
    Place place;
    const InstanceLocation location = place.location();
    QFile lock(location.lockFile);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
               QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    InstanceChannel next(location);
    ASSERT_EQ(next.claim(InstanceCommand::None, 300ms), InstanceChannel::Claim::Primary)
        << next.errorText().toStdString();
    EXPECT_TRUE(next.listen()) << next.errorText().toStdString();
}

TEST(InstanceChannel, ALockThatNobodyHoldsIsStaleWhateverItSays)
{
    // A running program that lives on after the killed one: its PID is what a lock left
    // behind may name once the numbers come round again.
    QProcess alive;
    alive.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(alive.waitForStarted(10000));
    const QByteArray livePid = QByteArray::number(alive.processId());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray ourName =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();

    const struct
    {
        const char* what;
        QByteArray contents;
    } cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02 not a lock \xff\n"},
        {"a PID and nothing else", livePid + "\n"},
        {"a running program, on another host", livePid + "\nsleep\nsome-other-host\n"},
        {"a running program of that name, on this host", livePid + "\nsleep\n" + host + "\n"},
        // Another folder's Vernoa, running: the name and the PID are right, the lock is not
        // its own.
        {"another Vernoa that runs", QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                                         ourName + "\n" + host + "\n"},
    };
    for (const auto& c : cases) {
        Place place;
        const InstanceLocation location = place.location();
        QFile lock(location.lockFile);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(c.contents);
        lock.close();
        // Made a while ago: a lock file only just made may still be being written.
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        lock.close();

        InstanceChannel next(location);
        EXPECT_EQ(next.claim(InstanceCommand::None, 2s), InstanceChannel::Claim::Primary)
            << c.what << ": " << next.errorText().toStdString();
        EXPECT_TRUE(next.listen()) << c.what;
    }
    alive.kill();
    alive.waitForFinished(10000);
}

TEST(InstanceChannel, ALockThatItsHolderStillHoldsIsNeverTakenWhateverItSays)
{
    Place place;
    InstanceChannel holder(place.location());
    ASSERT_EQ(holder.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary);
    // Whatever is written into it, the holder still holds it.
    QFile lock(place.location().lockFile);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write("garbage\n");
    lock.close();

    InstanceChannel later(place.location());
    EXPECT_EQ(later.claim(InstanceCommand::Change, 300ms), InstanceChannel::Claim::Failed);
    EXPECT_FALSE(later.isPrimary());
    EXPECT_TRUE(holder.isPrimary());
}

TEST(InstanceChannel, ACommandThatAnEndingProgramDropsIsRunByTheStartThatSentIt)
{
    // The running program as it ends: it still holds the lock and its socket still takes
    // connections, but it closes them unanswered and then goes.
    Place place;
    const InstanceLocation location = place.location();
    QLockFile ending(location.lockFile);
    ASSERT_TRUE(ending.tryLock(0));
    QLocalServer server;
    ASSERT_TRUE(server.listen(location.serverName));
    bool dropped = false;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
            dropped = true;
        }
        server.close();
        ending.unlock();
    });

    const auto [claim, error] = inAnotherStart([location] {
        InstanceChannel later(location);
        const InstanceChannel::Claim claim = later.claim(InstanceCommand::Change, 10s);
        return std::pair{claim, later.errorText()};
    });
    EXPECT_TRUE(dropped);
    // This start becomes the running one and changes the wallpaper itself.
    EXPECT_EQ(claim, InstanceChannel::Claim::Primary) << error.toStdString();
}

TEST(InstanceChannel, OnceEndingItActsOnNothingAndTellsTheStartToWait)
{
    Place place;
    InstanceChannel running(place.location());
    ASSERT_EQ(running.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &InstanceChannel::commandReceived);

    // Connected before the end, the command sent after it.
    QLocalSocket early;
    early.connectToServer(running.serverName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return early.state() == QLocalSocket::ConnectedState; }));
    running.stopServing();
    early.write("vernoa change\n");
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += early.readAll();
            return answer.contains('\n');
        },
        10000);
    EXPECT_EQ(answer, QByteArray("ending\n"));
    EXPECT_EQ(received.count(), 0);
    // No later start gets in, and the lock stays until the program is gone.
    EXPECT_EQ(InstanceChannel::deliver(running.serverName(), InstanceCommand::Change, 1s),
              InstanceChannel::Delivery::NoneListening);
    EXPECT_TRUE(running.isPrimary());
    EXPECT_EQ(received.count(), 0);
}

TEST(InstanceChannel, WhatIsNotACommandIsRefusedAndNotActedOn)
{
    Place place;
    InstanceChannel running(place.location());
    ASSERT_EQ(running.claim(InstanceCommand::None, 1s), InstanceChannel::Claim::Primary);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &InstanceChannel::commandReceived);

    const struct
    {
        QByteArray line;
        QByteArray answer;
    } cases[] = {
        {"vernoa dance\n", "unknown\n"},
        {"change\n", "unknown\n"},
        {"vernoa change; rm -rf ~\n", "unknown\n"},
        {"vernoa \n", "unknown\n"},
        // Longer than any command: dropped unanswered.
        {"vernoa " + QByteArray(200, 'x'), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerTo(running.serverName(), c.line), c.answer) << c.line.toStdString();
        EXPECT_EQ(received.count(), 0) << c.line.toStdString();
    }
    // And it still serves the real thing.
    EXPECT_EQ(answerTo(running.serverName(), "vernoa change\n"), QByteArray("ok\n"));
    EXPECT_EQ(received.count(), 1);
}

TEST(InstanceChannel, OnlyTheOneThatHoldsTheLockListens)
{
    Place place;
    InstanceChannel notClaimed(place.location());
    EXPECT_FALSE(notClaimed.listen());
    EXPECT_FALSE(QFile::exists(place.location().serverName));
}

TEST(InstanceLocation, OnePerProgramFolderWhicheverWayItIsReached)
{
    QTemporaryDir top;
    ASSERT_TRUE(QDir(top.path()).mkpath(QStringLiteral("a")));
    ASSERT_TRUE(QDir(top.path()).mkpath(QStringLiteral("b")));
    ASSERT_TRUE(
        QFile::link(top.filePath(QStringLiteral("a")), top.filePath(QStringLiteral("link"))));

    const InstanceLocation a = instanceLocation(top.filePath(QStringLiteral("a")));
    EXPECT_EQ(instanceLocation(top.filePath(QStringLiteral("a/"))).serverName, a.serverName);
    EXPECT_EQ(instanceLocation(top.filePath(QStringLiteral("link"))).serverName, a.serverName);
    EXPECT_EQ(instanceLocation(top.filePath(QStringLiteral("b/../a"))).serverName, a.serverName);
    EXPECT_NE(instanceLocation(top.filePath(QStringLiteral("b"))).serverName, a.serverName);
    EXPECT_NE(a.lockFile, a.serverName);
}
