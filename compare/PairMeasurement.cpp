#include "compare/PairMeasurement.h"

#include "compare/PairFiles.h"
#include "parallel/Processors.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kAhead = 3; // frames each worker may measure ahead of the caller

std::atomic<int> g_refusedStarts{0}; // thread starts still to refuse, for tests

int WorkerCount() {
    return std::clamp(AvailableProcessors() / 2, 1, 4);
}

std::thread StartThread(std::function<void()> run) {
    if (g_refusedStarts.load() > 0 && g_refusedStarts.fetch_sub(1) > 0)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(run));
}

// Reads frame `frame` of both files into `a` and `b` and measures it; false when a file does not
// hold it whole.
bool ReadAndMeasure(PairFiles& files, int64_t frame, uint8_t* a, uint8_t* b,
                    PairMeasures& measures) {
    if (files.ReadFrames(0, frame, 1, a) != 1 || files.ReadFrames(1, frame, 1, b) != 1)
        return false;
    measures = MeasureFrames(files.ViewIn(0, a, 0), files.ViewIn(1, b, 0));
    return true;
}

// Reads and measures frames `phase` + 1, `phase` + 1 + `step`, ... of both files, each into the
// next free slot of its ring of results.
class Worker {
public:
    Worker(PairFiles& files, int64_t count, int phase, int step)
        : m_files(files), m_count(count), m_phase(phase), m_step(step),
          m_a(files.File(0).FrameBuffer(1)), m_b(files.File(1).FrameBuffer(1)) {
        m_thread = StartThread([this] { Run(); });
    }
    ~Worker() {
        m_stop.store(true);
        m_free.release(kAhead); // a worker waiting for a slot wakes and sees the stop
        m_thread.join();
    }

    // Waits for frame `frame` (one of this worker's): its measures, or null when a file does not
    // hold it whole. Rethrows the worker's read error.
    const PairMeasures* Take(int64_t frame) {
        m_filled.acquire();
        Slot& slot = m_slot[SlotOf(frame)];
        if (slot.error) std::rethrow_exception(slot.error);
        return slot.whole ? &slot.measures : nullptr;
    }
    void Release() { m_free.release(); }

private:
    struct Slot {
        bool whole = false;
        PairMeasures measures;
        std::exception_ptr error;
    };

    int64_t SlotOf(int64_t frame) const { return (frame - 1) / m_step % kAhead; }

    void Run() {
        for (int64_t frame = m_phase + 1; frame <= m_count; frame += m_step) {
            m_free.acquire();
            if (m_stop.load()) return;
            Slot& slot = m_slot[SlotOf(frame)];
            try {
                slot.whole = ReadAndMeasure(m_files, frame, m_a.get(), m_b.get(), slot.measures);
            } catch (...) {
                slot.whole = false;
                slot.error = std::current_exception();
            }
            m_filled.release();
            if (!slot.whole) return; // the end, or an error: nothing after it
        }
    }

    PairFiles& m_files;
    const int64_t m_count;
    const int m_phase, m_step;
    std::unique_ptr<uint8_t[]> m_a, m_b;
    Slot m_slot[kAhead];
    std::counting_semaphore<kAhead * 2> m_free{kAhead};
    std::counting_semaphore<kAhead * 2> m_filled{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// As many workers as the system lets start, up to `wanted`, perhaps none: each takes every
// `step`-th frame, so a refused start means starting them all again, fewer.
std::vector<std::unique_ptr<Worker>> StartWorkers(PairFiles& files, int64_t count, int wanted) {
    for (int step = wanted; step >= 1; --step) {
        std::vector<std::unique_ptr<Worker>> workers;
        try {
            for (int phase = 0; phase < step; ++phase)
                workers.push_back(std::make_unique<Worker>(files, count, phase, step));
            return workers;
        } catch (const std::system_error&) {
        }
    }
    return {};
}

// The measurement on the calling thread alone, when no worker could start.
int64_t MeasureHere(PairFiles& files, int64_t count, const FrameMeasured& onFrame) {
    const auto a = files.File(0).FrameBuffer(1), b = files.File(1).FrameBuffer(1);
    PairMeasures measures;
    int64_t measured = 0;
    for (int64_t frame = 1; frame <= count; ++frame) {
        if (!ReadAndMeasure(files, frame, a.get(), b.get(), measures)) break;
        ++measured;
        if (!onFrame(frame, measures)) break;
    }
    return measured;
}

} // namespace

void RefuseThreadStartsForTesting(int count) {
    g_refusedStarts.store(count);
}

int64_t MeasurePair(PairFiles& files, int64_t count, const FrameMeasured& onFrame) {
    if (count <= 0) return 0;
    const auto workers =
        StartWorkers(files, count, static_cast<int>(std::min<int64_t>(WorkerCount(), count)));
    if (workers.empty()) return MeasureHere(files, count, onFrame);
    const int step = static_cast<int>(workers.size());
    int64_t measured = 0;
    for (int64_t frame = 1; frame <= count; ++frame) {
        Worker& worker = *workers[(frame - 1) % step];
        const PairMeasures* m = worker.Take(frame);
        if (!m) break;
        ++measured;
        const bool more = onFrame(frame, *m);
        worker.Release();
        if (!more) break;
    }
    return measured;
}
