/*
 * The owner sets m_bPending under the lock to hand the job over, and the worker clears it once the
 * job has returned, which releases Wait.
 */
#include "playback/JobThread.h"

#include <system_error>

CJobThread::CJobThread(Job job, void* context) : m_job(job), m_context(context) {
    try {
        m_thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread: Start runs the job where it is asked for.
    }
}

CJobThread::~CJobThread() {
    Wait();
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_lock);
        m_bQuit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CJobThread::Start() {
    Wait(); // one job at a time
    m_bStarted = true;
    if (!m_thread.joinable()) {
        m_job(m_context);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_bPending = true;
    }
    m_changed.notify_all();
}

void CJobThread::Wait() {
    if (!m_bStarted) return;
    m_bStarted = false;
    // Without a thread, Start has already run the job to its end.
    if (!m_thread.joinable()) return;
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return !m_bPending; });
}

void CJobThread::Work() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bPending || m_bQuit; });
        // Pending is tested before quit, so a job handed over still runs.
        if (!m_bPending) return;
        // Unlocked while the job runs; m_bPending stays true meanwhile, so Wait keeps blocking.
        lock.unlock();
        m_job(m_context);
        lock.lock();
        m_bPending = false;
        m_changed.notify_all();
    }
}
