// What a thread of a process is doing, read from /proc: the system call it is blocked in. Tests
// wait on that, a condition, rather than for a time they guess is long enough.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

// The number of the system call thread `tid` of process `pid` is blocked in; -1 when it runs or
// cannot be read.
inline long BlockedSyscallOf(long pid, long tid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(in >> number)) return -1;
    return number;
}

inline long CurrentThreadId() {
    return static_cast<long>(::syscall(SYS_gettid));
}

// Until thread `tid` of this process waits for a lock (a mutex is a futex under the C library),
// or `gaveUp` is set by the thread that was to wait, once it has got past without waiting.
inline void AwaitThreadWaitingForALock(long tid, const std::atomic<bool>& gaveUp) {
    while (!gaveUp && BlockedSyscallOf(::getpid(), tid) != SYS_futex)
        std::this_thread::yield();
}
