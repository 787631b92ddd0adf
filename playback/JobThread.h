// One job run again and again on a thread of its own, for one owning thread: Start hands the job
// over and returns at once, Wait returns once it is done. The thread is started once, with the
// object, and ended with it, so nothing is created or allocated per job.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class CJobThread {
public:
    using Job = void (*)(void* context);

    // When the system refuses the thread, Start runs the job itself, on the owning thread.
    CJobThread(Job job, void* context);
    ~CJobThread(); // waits for a job in hand, then ends the thread
    CJobThread(const CJobThread&) = delete;
    CJobThread& operator=(const CJobThread&) = delete;

    // Runs the job once; the job must not throw. Every memory write of the owner before Start is
    // seen by the job, and every write of the job is seen by the owner after the Wait that follows.
    void Start();
    // Returns once the job started last has finished; at once when none was started since.
    void Wait();
    // A job was started and not yet waited for.
    bool Started() const { return m_bStarted; }

private:
    void Work();

    const Job m_job;
    void* const m_context;
    bool m_bStarted = false; // the owner's own

    std::mutex m_lock; // guards the two below
    std::condition_variable m_changed;
    bool m_bPending = false, m_bQuit = false;

    std::thread m_thread; // last: it starts once the fields above are set
};
