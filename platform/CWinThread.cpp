/*
 * Runs a procedure on a std::thread that starts at once but waits on a condition variable until
 * ResumeThread sets a flag. AfxBeginThread turns a refused thread into null and resumes the new
 * one unless told not to.
 */
#include "platform/CWinThread.h"

#include <system_error>

namespace {
std::atomic<bool> g_failNextCreation{false};
}

void CWinThread::FailNextCreationForTesting() {
    g_failNextCreation.store(true);
}

CWinThread::CWinThread(ThreadProc proc, void* param) {
    if (g_failNextCreation.exchange(false))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    m_thread = std::thread(&CWinThread::Run, this, proc, param);
}

CWinThread::~CWinThread() {
    // A thread still waiting in Run would make the join below wait forever.
    ResumeThread();
    Join();
}

void CWinThread::Run(ThreadProc proc, void* param) {
    {
        std::unique_lock lock(m_mutex);
        m_resumed.wait(lock, [this] { return m_bResumed; });
    }
    m_exitCode = proc(param);
    // The exit code is stored before this release store, so whoever sees HasEnded return true
    // reads the final code.
    m_ended.store(true, std::memory_order_release);
    if (m_onFinished) m_onFinished();
}

void CWinThread::ResumeThread() {
    {
        std::lock_guard lock(m_mutex);
        m_bResumed = true;
    }
    m_resumed.notify_one();
}

void CWinThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}

std::unique_ptr<CWinThread> AfxBeginThread(CWinThread::ThreadProc proc, void* param, int, unsigned,
                                           unsigned flags) {
    std::unique_ptr<CWinThread> thread;
    try {
        thread = std::make_unique<CWinThread>(proc, param);
    } catch (const std::system_error&) {
        return nullptr;
    }
    if (!(flags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}
