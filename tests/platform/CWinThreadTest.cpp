/*
 * Checks the life of a worker thread made by AfxBeginThread: created suspended or running,
 * resumed, joined, destroyed or not created at all. The thread procedure records what it saw in a
 * Probe on the test's stack, so the thread has to be joined before the Probe goes.
 */
#include "platform/CWinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// What a thread procedure saw and did, shared with the test.
struct Probe {
    std::atomic<int> valueBeforeResume{0}; // set by the test before it resumes the thread
    std::atomic<int> seen{-1};
    std::atomic<int> runs{0};
    // Not atomic, unlike the others: the tests read it only after Join, which orders the write
    // before the read.
    std::thread::id procThread;
};

unsigned Proc(void* param) {
    auto* probe = static_cast<Probe*>(param);
    probe->seen = probe->valueBeforeResume.load();
    probe->procThread = std::this_thread::get_id();
    ++probe->runs;
    // An arbitrary value that the first test expects back from ExitCode.
    return 42;
}

TEST(CWinThread, CreatedSuspendedRunsOnlyOnceResumed) {
    Probe probe;
    std::unique_ptr<CWinThread> thread =
        AfxBeginThread(Proc, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(probe.runs, 0);
    EXPECT_FALSE(thread->HasEnded());
    // Written after creation but before resuming; seeing 7 in the procedure proves it had not
    // started earlier.
    probe.valueBeforeResume = 7;
    thread->ResumeThread();
    thread->Join();
    thread->Join(); // joining again is harmless
    EXPECT_EQ(probe.seen, 7);
    EXPECT_EQ(probe.runs, 1);
    EXPECT_TRUE(thread->HasEnded());
    EXPECT_EQ(thread->ExitCode(), 42u);
    EXPECT_NE(probe.procThread, std::this_thread::get_id());
}

TEST(CWinThread, OnFinishedRunsOnTheWorkerAfterTheProcedure) {
    Probe probe;
    auto thread = AfxBeginThread(Proc, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    std::atomic<int> runsSeen{-1};
    std::atomic<bool> endedSeen{false};
    std::thread::id callbackThread;
    // Set while the thread is suspended, so the callback is in place before the procedure can
    // finish. It must find the procedure run and HasEnded already true.
    thread->SetOnFinished([&] {
        runsSeen = probe.runs.load();
        endedSeen = thread->HasEnded();
        callbackThread = std::this_thread::get_id();
    });
    thread->ResumeThread();
    thread->Join();
    EXPECT_EQ(runsSeen, 1);
    EXPECT_TRUE(endedSeen);
    EXPECT_EQ(callbackThread, probe.procThread);
}

TEST(CWinThread, StartsAtOnceWithoutCreateSuspended) {
    Probe probe;
    auto thread = AfxBeginThread(Proc, &probe);
    ASSERT_NE(thread, nullptr);
    thread->Join();
    EXPECT_EQ(probe.runs, 1);
}

// A thread never resumed still runs and is joined when its object goes.
TEST(CWinThread, DestroyingASuspendedThreadRunsAndJoinsIt) {
    Probe probe;
    auto thread = AfxBeginThread(Proc, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Nothing resumed the thread, so the destructor has to let it run before joining, or it would
    // wait forever.
    thread.reset();
    EXPECT_EQ(probe.runs, 1);
}

TEST(CWinThread, FailNextCreationMakesAfxBeginThreadReturnNull) {
    Probe probe;
    CWinThread::FailNextCreationForTesting();
    EXPECT_EQ(AfxBeginThread(Proc, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED), nullptr);
    EXPECT_EQ(probe.runs, 0);
    auto next = AfxBeginThread(Proc, &probe); // only the next creation fails
    ASSERT_NE(next, nullptr);
    next->Join();
    EXPECT_EQ(probe.runs, 1);
}

} // namespace
