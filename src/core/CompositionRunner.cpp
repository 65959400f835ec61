#include "CompositionRunner.h"

#include <QMetaObject>

#include <optional>
#include <utility>

namespace vernoa {

bool CompositionRunner::Ticket::superseded() const
{
    const std::lock_guard lock(m_runner->m_mutex);
    return !m_runner->wantedLocked(*this);
}

CompositionRunner::CompositionRunner(QObject* parent) : CompositionRunner(Threading::Worker, parent)
{
}

CompositionRunner::CompositionRunner(Threading threading, QObject* parent)
    : QObject(parent), m_threading(threading)
{
    if (m_threading == Threading::Worker)
        m_thread = std::thread([this] { run(); });
}

CompositionRunner::~CompositionRunner()
{
    cancelAndWait();
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CompositionRunner::post(Job job)
{
    Request work = [job = std::move(job)](const Ticket&) {
        return job();
    };
    if (m_threading == Threading::Inline) {
        Ticket ticket = [this] {
            const std::lock_guard lock(m_mutex);
            return ticketLocked(false);
        }();
        runHere(work, ticket);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(work), ticketLocked(false)});
    }
    m_wake.notify_one();
}

void CompositionRunner::request(Request request)
{
    if (m_threading == Threading::Inline) {
        requestHere(std::move(request));
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        const Ticket ticket = ticketLocked(true);
        // Superseded before they began: they never run.
        std::erase_if(m_jobs, [](const Entry& entry) { return entry.ticket.request() != 0; });
        m_jobs.push_back({std::move(request), ticket});
    }
    m_wake.notify_one();
}

void CompositionRunner::requestHere(Request request)
{
    const Ticket ticket = [this] {
        std::unique_lock lock(m_mutex);
        const Ticket made = ticketLocked(true);
        std::erase_if(m_jobs, [](const Entry& entry) { return entry.ticket.request() != 0; });
        waitIdleLocked(lock);
        return made;
    }();
    // What came before is delivered before this request's result.
    deliver();
    runHere(request, ticket);
}

bool CompositionRunner::requestInFlight() const
{
    const std::lock_guard lock(m_mutex);
    return m_inFlight;
}

void CompositionRunner::waitForIdle()
{
    {
        std::unique_lock lock(m_mutex);
        waitIdleLocked(lock);
    }
    deliver();
}

void CompositionRunner::cancelAndWait()
{
    std::deque<Entry> jobs;
    std::deque<Result> results;
    {
        std::unique_lock lock(m_mutex);
        // The running job's ticket now tells it that it is not wanted, and its result is
        // dropped when it comes.
        ++m_epoch;
        m_inFlight = false;
        jobs.swap(m_jobs);
        results.swap(m_results);
        waitIdleLocked(lock);
    }
    // What they held goes outside the lock.
}

void CompositionRunner::runHere(const Request& work, const Ticket& ticket)
{
    std::function<void()> result = work(ticket);
    {
        const std::lock_guard lock(m_mutex);
        if (!wantedLocked(ticket))
            return;
        if (ticket.request() != 0)
            m_inFlight = false;
    }
    if (result)
        result();
}

CompositionRunner::Ticket CompositionRunner::ticketLocked(bool isRequest)
{
    if (!isRequest)
        return Ticket(this, 0, m_epoch);
    m_inFlight = true;
    return Ticket(this, ++m_latest, m_epoch);
}

bool CompositionRunner::wantedLocked(const Ticket& ticket) const
{
    return ticket.epoch() == m_epoch && (ticket.request() == 0 || ticket.request() == m_latest);
}

void CompositionRunner::waitIdleLocked(std::unique_lock<std::mutex>& lock)
{
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void CompositionRunner::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        Entry entry = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        std::function<void()> result = entry.work(entry.ticket);
        entry.work = nullptr; // what the job held goes on this thread, now
        lock.lock();
        m_busy = false;
        if (!wantedLocked(entry.ticket)) {
            // Superseded or cancelled while it ran: its result goes here, on the worker,
            // outside the lock.
            lock.unlock();
            result = nullptr;
            lock.lock();
        } else if (result) {
            m_results.push_back({std::move(result), entry.ticket});
            // The window's thread takes it from its event loop (or from waitForIdle first).
            QMetaObject::invokeMethod(this, &CompositionRunner::deliver, Qt::QueuedConnection);
        } else if (entry.ticket.request() != 0) {
            m_inFlight = false; // the newest request had nothing to deliver
        }
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

void CompositionRunner::deliver()
{
    while (true) {
        std::optional<Result> next;
        bool wanted = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_results.empty())
                return;
            next.emplace(std::move(m_results.front()));
            m_results.pop_front();
            // A request is superseded too by one asked for after its job ended.
            wanted = wantedLocked(next->ticket);
            if (wanted && next->ticket.request() != 0)
                m_inFlight = false;
        }
        if (wanted)
            next->deliver();
    }
}

} // namespace vernoa
