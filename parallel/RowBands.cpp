#include "parallel/RowBands.h"

#include "parallel/Processors.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace {

// Below this many pixels a band costs less than waking a worker for it.
constexpr int64_t kMinBandPixels = 96 * 1024;
// Beyond this many threads the memory bus, not the cores, sets the pace of a frame.
constexpr int32_t kMostThreads = 16;

} // namespace

RowBand BandOf(int32_t rows, int32_t granule, int32_t count, int32_t index) {
    granule = std::max(granule, 1);
    count = std::max(count, 1);
    const int64_t granules = (int64_t(rows) + granule - 1) / granule;
    auto edge = [&](int64_t i) {
        return int32_t(std::min<int64_t>(rows, granules * i / count * granule));
    };
    return {edge(index), edge(int64_t(index) + 1)};
}

int32_t BandCountFor(int64_t pixels, int32_t threads) {
    return int32_t(std::clamp<int64_t>(pixels / kMinBandPixels, 1, std::max(threads, 1)));
}

CRowBandPool::CRowBandPool(int32_t workers) : m_owner(long(::getpid())) {
    m_workers.reserve(size_t(std::max(workers, 0)));
    for (int32_t i = 0; i < workers; ++i) {
        try {
            m_workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break; // the threads started so far share the work
        }
    }
}

CRowBandPool::~CRowBandPool() {
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

CRowBandPool& CRowBandPool::Shared() {
    // Never destroyed: a worker still waiting at exit is ended with the process, and a forked
    // child, which has none of the workers, never joins them.
    static CRowBandPool* const pool = [] {
        const int32_t threads = std::clamp<int32_t>(AvailableProcessors(), 1, kMostThreads);
        return new CRowBandPool(threads - 1);
    }();
    return *pool;
}

void CRowBandPool::RunBands(int32_t rows, int32_t granule, int32_t count, void* job,
                            Trampoline call) {
    if (rows <= 0) return;
    count = std::max(count, 1);
    if (count == 1 || m_workers.empty() || long(::getpid()) != m_owner) {
        for (int32_t i = 0; i < count; ++i)
            call(job, BandOf(rows, granule, count, i));
        return;
    }
    std::lock_guard run(m_runLock);
    std::unique_lock lock(m_lock);
    m_job = job;
    m_call = call;
    m_rows = rows;
    m_granule = granule;
    m_count = count;
    m_next = 0;
    m_pending = count;
    ++m_generation;
    lock.unlock();
    m_wake.notify_all();
    TakeBands();
    lock.lock();
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_job = nullptr;
}

bool CRowBandPool::TakeBands() {
    std::unique_lock lock(m_lock);
    bool last = false;
    while (m_next < m_count) {
        const int32_t index = m_next++;
        void* const job = m_job;
        const Trampoline call = m_call;
        const RowBand band = BandOf(m_rows, m_granule, m_count, index);
        lock.unlock();
        call(job, band);
        lock.lock();
        last = --m_pending == 0;
    }
    return last;
}

void CRowBandPool::Work() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit) return;
            seen = m_generation;
        }
        if (TakeBands()) m_done.notify_all();
    }
}
