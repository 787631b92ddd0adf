// Splitting a picture's rows across the processor's cores: a fixed pool of worker threads,
// started once and kept for the life of the program, runs one job over bands of rows at a time.
// Nothing is allocated or started per job, so the frame path can use it for every frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// Rows [begin, end) of a picture.
struct RowBand {
    int32_t begin = 0, end = 0;
};

// The band `index` of `count` equal bands over `rows` rows. Band edges fall on multiples of
// `granule` rows (the rows that share a chroma row stay in one band), and the bands together
// cover every row exactly once, in order.
RowBand BandOf(int32_t rows, int32_t granule, int32_t count, int32_t index);

// How many bands a picture of `pixels` pixels is worth splitting into on `threads` threads:
// each band keeps enough work to outweigh waking a worker.
int32_t BandCountFor(int64_t pixels, int32_t threads);

class CRowBandPool {
public:
    // `workers` threads besides the caller's; 0 runs every job on the calling thread.
    explicit CRowBandPool(int32_t workers);
    ~CRowBandPool();
    CRowBandPool(const CRowBandPool&) = delete;
    CRowBandPool& operator=(const CRowBandPool&) = delete;

    // The pool the viewer shares, one worker fewer than the processor's threads (the caller works
    // too), started on first use. A thread the system refuses leaves the pool smaller.
    static CRowBandPool& Shared();

    // The threads a job runs on: the workers and the caller.
    int32_t Threads() const { return int32_t(m_workers.size()) + 1; }

    // Calls job(band) for `count` bands of `rows` rows (see BandOf) on the workers and the
    // calling thread, and returns when every band is done. Jobs from several threads run one
    // after another. The job must not start another job of this pool.
    template <class Job> void Run(int32_t rows, int32_t granule, int32_t count, Job&& job) {
        using Callable = std::remove_reference_t<Job>;
        RunBands(rows, granule, count, &job,
                 [](void* f, RowBand band) { (*static_cast<Callable*>(f))(band); });
    }

private:
    using Trampoline = void (*)(void*, RowBand);
    void RunBands(int32_t rows, int32_t granule, int32_t count, void* job, Trampoline call);
    void Work();
    // Takes bands of the current job until none is left; true when this thread did the last one.
    bool TakeBands();

    std::vector<std::thread> m_workers;
    const long m_owner; // the process that started the workers: a forked child runs jobs alone

    std::mutex m_runLock; // one job at a time
    std::mutex m_lock;    // guards everything below
    std::condition_variable m_wake, m_done;
    uint64_t m_generation = 0; // counts jobs, so a worker takes each one once
    bool m_quit = false;
    void* m_job = nullptr;
    Trampoline m_call = nullptr;
    int32_t m_rows = 0, m_granule = 1, m_count = 0;
    int32_t m_next = 0;    // the next band to hand out
    int32_t m_pending = 0; // bands not finished yet
};
