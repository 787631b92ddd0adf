#include "parallel/RowBands.h"
#include "parallel/Processors.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The bands cover every row once, in order, with every inner edge on a whole granule.
TEST(BandOf, CoversEveryRowOnceOnGranuleEdges) {
    for (int32_t rows : {0, 1, 2, 3, 7, 1080, 1081, 4320}) {
        for (int32_t granule : {1, 2, 16}) {
            for (int32_t count : {1, 2, 3, 15, 16, 5000}) {
                int32_t next = 0;
                for (int32_t i = 0; i < count; ++i) {
                    const RowBand band = BandOf(rows, granule, count, i);
                    ASSERT_EQ(band.begin, next)
                        << rows << " rows, " << count << " bands, band " << i;
                    ASSERT_LE(band.begin, band.end);
                    if (band.end < rows) {
                        ASSERT_EQ(band.end % granule, 0);
                    }
                    next = band.end;
                }
                ASSERT_EQ(next, rows) << rows << " rows, granule " << granule << ", " << count;
            }
        }
    }
}

TEST(BandCountFor, SmallPicturesStayWholeAndLargeOnesUseEveryThread) {
    EXPECT_EQ(BandCountFor(176 * 144, 15), 1);
    EXPECT_EQ(BandCountFor(0, 15), 1);
    EXPECT_EQ(BandCountFor(3840 * 2160, 15), 15);
    EXPECT_EQ(BandCountFor(3840 * 2160, 1), 1);
    EXPECT_EQ(BandCountFor(3840 * 2160, 0), 1);
}

// Each row is written by exactly one band, on as many threads as the pool has.
void ExpectEveryRowOnce(CRowBandPool& pool, int32_t rows, int32_t count) {
    std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
    pool.Run(rows, 2, count, [&](RowBand band) {
        for (int32_t r = band.begin; r < band.end; ++r)
            seen[size_t(r)].fetch_add(1);
    });
    for (int32_t r = 0; r < rows; ++r)
        ASSERT_EQ(seen[size_t(r)].load(), 1) << "row " << r << " of " << rows;
}

TEST(RowBandPool, RunsEveryBandOnceAndReturnsWhenAllAreDone) {
    CRowBandPool pool(3);
    EXPECT_EQ(pool.Threads(), 4);
    for (int i = 0; i < 200; ++i)
        ExpectEveryRowOnce(pool, 1 + i * 7, 1 + i % 9);
}

TEST(RowBandPool, WithoutWorkersRunsOnTheCaller) {
    CRowBandPool pool(0);
    EXPECT_EQ(pool.Threads(), 1);
    const std::thread::id caller = std::this_thread::get_id();
    pool.Run(10, 1, 4, [&](RowBand) { EXPECT_EQ(std::this_thread::get_id(), caller); });
    ExpectEveryRowOnce(pool, 33, 5);
}

// Jobs started from several threads at once run one after another, each whole.
TEST(RowBandPool, JobsFromSeveralThreadsEachRunWhole) {
    CRowBandPool pool(2);
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                ExpectEveryRowOnce(pool, 64, 6);
        });
    for (std::thread& t : callers)
        t.join();
}

// A thread held to one processor (as `taskset -c` holds a program) may run on that one only, and
// the count follows its mask rather than the machine.
TEST(AvailableProcessors, CountsTheProcessorsTheThreadMayRunOn) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(AvailableProcessors(), CPU_COUNT(&mask));
    EXPECT_LE(AvailableProcessors(), std::max(int32_t(std::thread::hardware_concurrency()), 1));
    int first = 0;
    while (!CPU_ISSET(first, &mask))
        ++first;
    int32_t held = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) held = AvailableProcessors();
    }).join();
    EXPECT_EQ(held, 1);
}

TEST(RowBandPool, TheSharedPoolHasAThreadPerProcessor) {
    const int32_t processors = AvailableProcessors();
    EXPECT_GE(CRowBandPool::Shared().Threads(), 1);
    EXPECT_LE(CRowBandPool::Shared().Threads(), std::max(processors, 1));
    EXPECT_EQ(&CRowBandPool::Shared(), &CRowBandPool::Shared());
    ExpectEveryRowOnce(CRowBandPool::Shared(), 2160, 15);
}

} // namespace
