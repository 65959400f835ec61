// The worker of the compositions: jobs in order, results on the window's thread, the latest
// request winning over the ones before it, and an end that waits for the running job and drops
// the rest.
#include "core/CompositionRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

using namespace vernoa;

namespace {

// A gate a job waits at until the test opens it.
struct Gate
{
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    bool reached = false;
    void pass()
    {
        std::unique_lock lock(mutex);
        reached = true;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    void waitReached()
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return reached; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

} // namespace

TEST(CompositionRunner, JobsRunInOrderOffTheWindowThreadAndTheirResultsComeBackOnIt)
{
    CompositionRunner runner;
    QThread* const window = QThread::currentThread();
    std::vector<int> ran;       // written on the worker only
    std::vector<int> delivered; // written on the window's thread only
    bool allOnWorker = true;
    for (int i = 0; i < 5; ++i) {
        runner.post([&, i]() -> std::function<void()> {
            allOnWorker = allOnWorker && QThread::currentThread() != window;
            ran.push_back(i);
            return [&, i] {
                EXPECT_EQ(QThread::currentThread(), window);
                delivered.push_back(i);
            };
        });
    }
    runner.waitForIdle();
    EXPECT_TRUE(allOnWorker);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4}));
    // Nothing is delivered twice when the event loop gets to its own notices.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 5u);
}

TEST(CompositionRunner, TheEventLoopDeliversWithoutWaiting)
{
    CompositionRunner runner;
    bool delivered = false;
    runner.post([&]() -> std::function<void()> {
        return [&] {
            delivered = true;
        };
    });
    QElapsedTimer clock;
    clock.start();
    while (!delivered && clock.elapsed() < 5000) // a safety net, not a measure
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(delivered);
}

TEST(CompositionRunner, TheEndWaitsForTheRunningJobAndDeliversNothingAfterIt)
{
    Gate gate;
    std::atomic<bool> finished{false};
    bool delivered = false;
    std::thread opener;
    {
        CompositionRunner runner;
        runner.post([&]() -> std::function<void()> {
            gate.pass();
            finished = true;
            return [&] {
                delivered = true;
            };
        });
        gate.waitReached();
        opener = std::thread([&] { gate.release(); });
    } // the end comes while the job may still run
    EXPECT_TRUE(finished.load());
    opener.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

namespace {

using Ticket = CompositionRunner::Ticket;

// How the results reach the window's thread: waited for, or from the event loop.
enum class Route
{
    WaitForIdle,
    EventLoop,
};

// Delivers until `done` holds. The event loop's deadline is a safety net, not a measure.
void deliverUntil(CompositionRunner& runner, Route route, const std::function<bool()>& done)
{
    if (route == Route::WaitForIdle) {
        runner.waitForIdle();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A request that notes that it ran on the worker and, on the window's thread, that it was
// delivered there.
struct Log
{
    QThread* window = QThread::currentThread();
    std::vector<int> ran;       // written on the worker only
    std::vector<int> delivered; // written on the window's thread only
    bool deliveredOnWindow = true;

    CompositionRunner::Request request(int i, Gate* gate = nullptr)
    {
        return [this, i, gate](const Ticket&) -> std::function<void()> {
            if (gate)
                gate->pass();
            ran.push_back(i);
            return [this, i] {
                deliveredOnWindow = deliveredOnWindow && QThread::currentThread() == window;
                delivered.push_back(i);
            };
        };
    }
};

void PrintTo(Route route, std::ostream* out)
{
    *out << (route == Route::WaitForIdle ? "waitForIdle" : "the event loop");
}

class CompositionRunnerRoute : public testing::TestWithParam<Route>
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Routes, CompositionRunnerRoute,
                         testing::Values(Route::WaitForIdle, Route::EventLoop),
                         [](const testing::TestParamInfo<Route>& info) {
                             return info.param == Route::WaitForIdle ? "WaitForIdle" : "EventLoop";
                         });

// While the first request runs, nine more come: the ones between never begin, the first one's
// result is dropped, and only the last is delivered, on the window's thread.
TEST_P(CompositionRunnerRoute, ABurstOfRequestsEndsOnTheLastOneAlone)
{
    CompositionRunner runner;
    Log log;
    Gate gate;
    runner.request(log.request(0, &gate));
    gate.waitReached();
    for (int i = 1; i < 10; ++i)
        runner.request(log.request(i));
    EXPECT_TRUE(runner.requestInFlight());
    gate.release();
    deliverUntil(runner, GetParam(), [&] { return !log.delivered.empty(); });
    runner.waitForIdle(); // what ran is read once the worker is done with it
    EXPECT_EQ(log.ran, (std::vector<int>{0, 9}));
    EXPECT_EQ(log.delivered, (std::vector<int>{9}));
    EXPECT_TRUE(log.deliveredOnWindow);
    EXPECT_FALSE(runner.requestInFlight());
    // Nothing more comes from the event loop's own notices.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.delivered, (std::vector<int>{9}));
}

// A request learns from its ticket that it was superseded while it ran, and its result, ready
// before the newer one's, is never delivered.
TEST_P(CompositionRunnerRoute, ASupersededRequestKnowsItAndItsResultNeverComes)
{
    CompositionRunner runner;
    Log log;
    Gate gate;
    bool before = true; // written on the worker, read once it is done
    bool after = false;
    runner.request([&](const Ticket& ticket) -> std::function<void()> {
        before = ticket.superseded();
        gate.pass();
        after = ticket.superseded();
        return [&] {
            log.delivered.push_back(0);
        };
    });
    gate.waitReached();
    runner.request(log.request(1));
    gate.release();
    deliverUntil(runner, GetParam(), [&] { return !log.delivered.empty(); });
    runner.waitForIdle();
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(log.delivered, (std::vector<int>{1}));
}

// A request whose job is done but whose result still waits for the window's thread is dropped
// as well when a newer one comes; posted jobs are never superseded and keep their order.
TEST(CompositionRunner, ARequestSupersededAfterItsJobEndedIsNotDeliveredAndPostedJobsAlwaysAre)
{
    CompositionRunner runner;
    Log log;
    Gate gate;
    runner.request(log.request(0));
    // Posted behind it: once it waits at the gate, the request's result is waiting too.
    runner.post([&]() -> std::function<void()> {
        gate.pass();
        return [&] {
            log.delivered.push_back(100);
        };
    });
    gate.waitReached();
    runner.request(log.request(1));
    runner.post([&]() -> std::function<void()> {
        return [&] {
            log.delivered.push_back(101);
        };
    });
    runner.request(log.request(2)); // supersedes 1, not yet begun, and not the posted jobs
    gate.release();
    runner.waitForIdle();
    EXPECT_EQ(log.ran, (std::vector<int>{0, 2}));
    EXPECT_EQ(log.delivered, (std::vector<int>{100, 101, 2}));
}

// The end while a request runs and more work waits: what waits never begins, the running job
// is waited for and learns it is not wanted, and nothing is delivered; the runner then takes
// work again.
TEST(CompositionRunner, CancelAndWaitDropsWhatWaitsAndWaitsForTheRunningJob)
{
    CompositionRunner runner;
    Log log;
    Gate started;
    std::atomic<bool> finished{false};
    runner.request([&](const Ticket& ticket) -> std::function<void()> {
        started.pass();
        // Runs until the end tells it it is no longer wanted.
        while (!ticket.superseded())
            std::this_thread::yield();
        log.ran.push_back(0);
        finished = true;
        return [&] {
            log.delivered.push_back(0);
        };
    });
    started.waitReached();
    started.release();
    // Posted, so they wait behind the request without superseding it.
    for (int i = 1; i < 3; ++i) {
        runner.post([&, i]() -> std::function<void()> {
            log.ran.push_back(i);
            return [&, i] {
                log.delivered.push_back(i);
            };
        });
    }
    runner.cancelAndWait();
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(runner.requestInFlight());
    QCoreApplication::processEvents();
    runner.waitForIdle();
    EXPECT_EQ(log.ran, (std::vector<int>{0}));
    EXPECT_TRUE(log.delivered.empty());

    runner.request(log.request(3));
    runner.waitForIdle();
    EXPECT_EQ(log.delivered, (std::vector<int>{3}));
}

// The runner goes while a request runs: its destruction waits for it, the ticket tells it it is
// not wanted, and its result never comes, not even from the event loop afterwards.
TEST(CompositionRunner, DestroyedWhileARequestRunsItWaitsAndDeliversNothing)
{
    Log log;
    Gate started;
    std::atomic<bool> finished{false};
    {
        CompositionRunner runner;
        runner.request([&](const Ticket& ticket) -> std::function<void()> {
            started.pass();
            while (!ticket.superseded())
                std::this_thread::yield();
            finished = true;
            return [&] {
                log.delivered.push_back(0);
            };
        });
        runner.post([&]() -> std::function<void()> { // waits behind it, dropped at the end
            log.ran.push_back(1);
            return [&] {
                log.delivered.push_back(1);
            };
        });
        started.waitReached();
        started.release();
    }
    EXPECT_TRUE(finished.load());
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.ran.empty());
    EXPECT_TRUE(log.delivered.empty());
}

// waitForIdle() returns once every posted job and the newest request have run, with their
// results delivered here and now, without the event loop.
TEST(CompositionRunner, WaitForIdleWaitsForTheWorkStillWantedAndDeliversIt)
{
    CompositionRunner runner;
    Log log;
    Gate gate;
    std::thread opener;
    runner.request(log.request(0, &gate));
    gate.waitReached(); // begun, so the next request supersedes it while it runs
    runner.post([&]() -> std::function<void()> {
        log.ran.push_back(1);
        return [&] {
            log.delivered.push_back(1);
        };
    });
    runner.request(log.request(2));
    // Let go while waitForIdle may already wait: it waits for all three either way.
    opener = std::thread([&] { gate.release(); });
    runner.waitForIdle();
    EXPECT_EQ(log.ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(log.delivered, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.deliveredOnWindow);
    EXPECT_FALSE(runner.requestInFlight());
    opener.join();
}

// A request run here (the end of the program): the request running on the worker is
// superseded and waited for, the posted work is done and delivered first, and this request runs
// on the calling thread and is delivered before the call returns.
TEST(CompositionRunner, ARequestRunHereWaitsForTheWorkerAndIsDeliveredAtOnce)
{
    CompositionRunner runner;
    Log log;
    Gate started;
    const auto posted = [&](int i) {
        runner.post([&, i]() -> std::function<void()> {
            log.ran.push_back(i);
            return [&, i] {
                log.delivered.push_back(i);
            };
        });
    };
    posted(0);
    runner.request([&](const Ticket& ticket) -> std::function<void()> {
        started.pass();
        // Runs until the request below supersedes it.
        while (!ticket.superseded())
            std::this_thread::yield();
        log.ran.push_back(1);
        return [&] {
            log.delivered.push_back(1);
        };
    });
    started.waitReached();
    started.release();
    posted(2); // behind the running request; posted, so it does not supersede it
    bool ranHere = false;
    runner.requestHere([&](const Ticket& ticket) -> std::function<void()> {
        ranHere = QThread::currentThread() == log.window && !ticket.superseded();
        log.ran.push_back(3);
        return [&] {
            log.delivered.push_back(3);
        };
    });
    EXPECT_TRUE(ranHere);
    EXPECT_EQ(log.ran, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(log.delivered, (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(log.deliveredOnWindow);
    EXPECT_FALSE(runner.requestInFlight());
    QCoreApplication::processEvents();
    EXPECT_EQ(log.delivered, (std::vector<int>{0, 2, 3}));
}

namespace {
// A thread that makes a runner of its own, asks it for one request and runs its event loop until
// the result comes. Nothing of the test crosses between the threads through Qt's queues, which
// a thread checker cannot see into: only the start and the end of the thread.
class RunnerOwner : public QThread
{
public:
    QThread* worker = nullptr;      // where the request ran
    QThread* deliveredOn = nullptr; // where its result came

protected:
    void run() override
    {
        CompositionRunner runner;
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a safety net, not a measure
        runner.request([&](const Ticket&) -> std::function<void()> {
            worker = QThread::currentThread();
            return [&] {
                deliveredOn = QThread::currentThread();
                loop.quit();
            };
        });
        loop.exec();
    }
};
} // namespace

// The results go to the thread the runner lives on, whichever that is: here one of a thread
// with its own event loop, not the test's.
TEST(CompositionRunner, ResultsComeOnTheThreadTheRunnerLivesOn)
{
    RunnerOwner owner;
    owner.start();
    owner.wait();
    EXPECT_EQ(owner.deliveredOn, &owner);
    ASSERT_NE(owner.worker, nullptr);
    EXPECT_NE(owner.worker, &owner);
    EXPECT_NE(owner.worker, QThread::currentThread());
}

// Without a worker, each job runs on the calling thread and is delivered before the call
// returns; a request is wanted all the while it runs.
TEST(CompositionRunner, InlineRunsAndDeliversBeforeReturning)
{
    CompositionRunner runner(CompositionRunner::Threading::Inline);
    Log log;
    bool allHere = true;
    for (int i = 0; i < 3; ++i) {
        runner.request([&, i](const Ticket& ticket) -> std::function<void()> {
            allHere = allHere && QThread::currentThread() == log.window && !ticket.superseded();
            return [&, i] {
                log.delivered.push_back(i);
            };
        });
        EXPECT_EQ(log.delivered.size(), static_cast<size_t>(i + 1));
        EXPECT_FALSE(runner.requestInFlight());
    }
    runner.post([&]() -> std::function<void()> {
        return [&] {
            log.delivered.push_back(3);
        };
    });
    EXPECT_TRUE(allHere);
    EXPECT_EQ(log.delivered, (std::vector<int>{0, 1, 2, 3}));
}
