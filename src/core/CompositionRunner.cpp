#include "CompositionRunner.h"

#include <QMetaObject>

#include <utility>

namespace vernoa {

CompositionRunner::CompositionRunner(QObject* parent) : QObject(parent), m_thread([this] { run(); })
{
}

CompositionRunner::~CompositionRunner()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CompositionRunner::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void CompositionRunner::waitForIdle()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }
    deliver();
}

void CompositionRunner::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        std::function<void()> result = job();
        job = nullptr; // what the job held goes on this thread, now
        lock.lock();
        m_busy = false;
        if (result && !m_stop) {
            m_results.push_back(std::move(result));
            // The window's thread takes it from its event loop (or from waitForIdle first).
            QMetaObject::invokeMethod(this, &CompositionRunner::deliver, Qt::QueuedConnection);
        }
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

void CompositionRunner::deliver()
{
    std::vector<std::function<void()>> results;
    {
        const std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    for (std::function<void()>& result : results)
        result();
}

} // namespace vernoa
