#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vernoa {

// One worker thread for the compositions, and the way back to the window's thread.
//
// A job runs on the worker and hands back what is to be done with its result; that runs on the
// thread this object lives on, from its event loop or from waitForIdle(). Jobs run one at a
// time in the order they were posted. Everything that crosses between the threads goes through
// this class's own mutex, so a thread checker sees every hand-over (Qt's own queues are not
// instrumented).
class CompositionRunner : public QObject
{
    Q_OBJECT
public:
    // Runs on the worker; returns what then runs on the window's thread (may be empty).
    using Job = std::function<std::function<void()>()>;

    explicit CompositionRunner(QObject* parent = nullptr);
    // Jobs not yet begun are dropped, the running one is waited for, and no result is
    // delivered any more.
    ~CompositionRunner() override;
    CompositionRunner(const CompositionRunner&) = delete;
    CompositionRunner& operator=(const CompositionRunner&) = delete;

    void post(Job job);
    // Waits until every posted job has run, then delivers their results here and now.
    void waitForIdle();

private:
    void run();
    void deliver();

    std::mutex m_mutex;
    std::condition_variable m_wake; // a job was posted, or the end came
    std::condition_variable m_idle; // the last job is done
    std::deque<Job> m_jobs;
    std::vector<std::function<void()>> m_results; // waiting for the window's thread
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once everything above exists
};

} // namespace vernoa
