#include "compare/PairMeasurement.h"

#include "compare/PairFiles.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

constexpr int kAhead = 3; // frames each worker may measure ahead of the caller

int WorkerCount() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
}

// Reads and measures frames `phase` + 1, `phase` + 1 + `step`, ... of both files, each into the
// next free slot of its ring of results.
class Worker {
public:
    Worker(PairFiles& files, int64_t count, int phase, int step)
        : m_files(files), m_count(count), m_phase(phase), m_step(step),
          m_a(files.File(0).FrameBuffer(1)), m_b(files.File(1).FrameBuffer(1)) {
        m_thread = std::thread([this] { Run(); });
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
                slot.whole = m_files.ReadFrames(0, frame, 1, m_a.get()) == 1 &&
                             m_files.ReadFrames(1, frame, 1, m_b.get()) == 1;
                if (slot.whole)
                    slot.measures = MeasureFrames(m_files.ViewIn(0, m_a.get(), 0),
                                                  m_files.ViewIn(1, m_b.get(), 0));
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

} // namespace

int64_t MeasurePair(PairFiles& files, int64_t count, const FrameMeasured& onFrame) {
    if (count <= 0) return 0;
    const int step = static_cast<int>(std::min<int64_t>(WorkerCount(), count));
    std::vector<std::unique_ptr<Worker>> workers;
    for (int phase = 0; phase < step; ++phase)
        workers.push_back(std::make_unique<Worker>(files, count, phase, step));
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
