#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vernoa {

// One worker thread for the compositions, and the way back to the window's thread.
//
// A job runs on the worker and hands back what is to be done with its result; that runs on the
// thread this object lives on, from its event loop or from waitForIdle(). Jobs run one at a
// time in the order they were posted. Everything that crosses between the threads goes through
// this class's own mutex, so a thread checker sees every hand-over (Qt's own queues are not
// instrumented).
//
// Two kinds of work share the worker. A posted job is always run and its result always
// delivered. A request is work of which only the latest is wanted: a newer request drops the
// requests not yet begun, and the result of an earlier one, still running or done and waiting
// for the window's thread, is never delivered; the running one can ask its ticket whether it
// was superseded and leave the rest of its work undone.
// So a burst of requests ends with the result of the last one alone.
//
// cancelAndWait() (and the destructor) ends everything at once: what has not begun is dropped,
// the running job is waited for, and nothing that was asked for before is delivered.
class CompositionRunner : public QObject
{
    Q_OBJECT
public:
    // Runs on the worker; returns what then runs on the window's thread (may be empty).
    using Job = std::function<std::function<void()>()>;

    // What a request asks while it runs: whether it is still wanted.
    class Ticket
    {
    public:
        // True once a newer request came, or everything was cancelled: its result will not be
        // delivered, and whatever it would still do for it is wasted.
        bool superseded() const;

        // Made by the runner for each job it runs.
        Ticket(const CompositionRunner* runner, quint64 request, quint64 epoch)
            : m_runner(runner), m_request(request), m_epoch(epoch)
        {
        }
        // The request's number (0 for a posted job) and the cancellations before it.
        quint64 request() const { return m_request; }
        quint64 epoch() const { return m_epoch; }

    private:
        const CompositionRunner* m_runner;
        quint64 m_request; // 0 for a posted job, which no request supersedes
        quint64 m_epoch;   // the cancellations before it
    };
    // Runs on the worker (or here, for requestHere()); returns what then runs on the window's
    // thread (may be empty).
    using Request = std::function<std::function<void()>(const Ticket&)>;

    enum class Threading
    {
        Worker, // on a thread of its own
        Inline, // on the caller's thread: each job runs and is delivered before posting returns
    };

    explicit CompositionRunner(QObject* parent = nullptr);
    explicit CompositionRunner(Threading threading, QObject* parent = nullptr);
    // As cancelAndWait(), and the worker ends.
    ~CompositionRunner() override;
    CompositionRunner(const CompositionRunner&) = delete;
    CompositionRunner& operator=(const CompositionRunner&) = delete;

    // Work that is never superseded: run in its turn, its result always delivered.
    void post(Job job);
    // The latest request wins: the requests not yet begun are dropped, and the result of an
    // earlier one is not delivered, whether it still runs or is done.
    void request(Request request);
    // A request run on this thread, for a caller that cannot wait for the event loop (the end
    // of the program): the requests not yet begun are dropped, the worker's running job is
    // waited for, the results already there are delivered, and this request's result is
    // delivered before it returns.
    void requestHere(Request request);
    // True from a request until the result of the newest one was delivered (or it had none,
    // or was cancelled): work asked for meanwhile can wait for it rather than supersede it.
    bool requestInFlight() const;

    // Waits until every job posted and every request still wanted has run, then delivers
    // their results here and now.
    void waitForIdle();
    // Drops the jobs and requests not yet begun and the results not yet delivered, and waits
    // for the running job, whose result is not delivered either. Work given afterwards runs
    // as usual.
    void cancelAndWait();

private:
    struct Entry
    {
        Request work;
        Ticket ticket;
    };
    struct Result
    {
        std::function<void()> deliver;
        Ticket ticket;
    };

    void run();
    void deliver();
    // Runs `work` on this thread and delivers its result; the caller has waited for the worker.
    void runHere(const Request& work, const Ticket& ticket);
    Ticket ticketLocked(bool isRequest);
    bool wantedLocked(const Ticket& ticket) const;
    void waitIdleLocked(std::unique_lock<std::mutex>& lock);

    const Threading m_threading;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // work was given, or the end came
    std::condition_variable m_idle; // the worker ran out of work
    std::deque<Entry> m_jobs;
    std::deque<Result> m_results; // waiting for the window's thread
    quint64 m_latest = 0;         // the newest request
    quint64 m_epoch = 0;          // cancellations so far
    bool m_inFlight = false;      // the newest request's result is still to come
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once everything above exists
};

} // namespace vernoa
