// The worker of the compositions: jobs in order, results on the window's thread, and an end
// that waits for the running job and drops the rest.
#include "core/CompositionRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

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
