// A worker thread created suspended and owned by its creator, who joins and deletes it once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CWinThread {
public:
    using ThreadProc = unsigned (*)(void* param);

    // Creates the thread suspended. Throws std::system_error when the system refuses a thread.
    CWinThread(ThreadProc proc, void* param);
    ~CWinThread(); // resumes a thread never resumed, then joins it
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Called on the worker thread once the procedure has returned, as its very last act.
    // Set it before ResumeThread.
    void SetOnFinished(std::function<void()> onFinished) { m_onFinished = std::move(onFinished); }

    void ResumeThread();
    bool HasEnded() const noexcept { return m_ended.load(std::memory_order_acquire); }
    void Join(); // waits for the thread to end; safe to call more than once
    unsigned ExitCode() const noexcept { return m_exitCode; }

    // When set, the next CWinThread construction fails as if the system had refused a thread.
    static void FailNextCreationForTesting();

private:
    void Run(ThreadProc proc, void* param);

    std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_bResumed = false;
    std::atomic<bool> m_ended{false};
    unsigned m_exitCode = 0;
    std::function<void()> m_onFinished;
    std::thread m_thread;
};

inline constexpr unsigned CREATE_SUSPENDED = 0x4;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;

// Starts `proc` on a new thread object; null when the thread cannot be created.
std::unique_ptr<CWinThread> AfxBeginThread(CWinThread::ThreadProc proc, void* param,
                                           int priority = THREAD_PRIORITY_NORMAL,
                                           unsigned stackSize = 0, unsigned flags = 0);
