#include "compare/DifferenceSearch.h"
#include "compare/FrameLayout.h"
#include "compare/PairFiles.h"
#include "compare/PairMeasurement.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Two files of `frames` equal frames; `b` differs where the case says.
struct PairOnDisk {
    TempDir dir;
    FrameLayout layout;
    std::vector<uint8_t> a, b;
    std::string pathA, pathB;

    PairOnDisk(const char* format, int32_t width, int32_t height, int64_t frames)
        : layout(*NamedFrameLayout(format, width, height)) {
        a.resize(layout.frameBytes * uint64_t(frames));
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<uint8_t>((i * 13) % 200);
        b = a;
    }
    // Changes one byte of sample `at` of frame `frame` (from 1).
    void Change(int64_t frame, const SamplePosition& at) {
        const PlanePlacement& p = layout.planes[at.plane];
        const uint64_t step = p.step ? uint64_t(p.step) : (layout.depth > 8 ? 2 : 1);
        b[uint64_t(frame - 1) * layout.frameBytes + p.offset + uint64_t(at.y) * uint64_t(p.stride) +
          uint64_t(at.x) * step] ^= 1;
    }
    PairFiles Write(size_t trimB = 0) {
        pathA = dir.Write("a.yuv", a);
        pathB = dir.Write("b.yuv", std::vector<uint8_t>(b.begin(), b.end() - long(trimB)));
        return PairFiles(pathA, pathB, layout.frameBytes);
    }
};

struct SearchCase {
    const char* format;
    int32_t width, height;
    int64_t frames;
    std::vector<std::pair<int64_t, SamplePosition>> changes;
    int64_t current;
    SearchDirection direction;
    int64_t expectFrame; // 0: no difference
    SamplePosition expectAt;
};

TEST(DifferenceSearch, FindsTheNearestDifferingFrameAndItsFirstSample) {
    using enum SearchDirection;
    const SamplePosition y00{0, 0, 0}, uLast{1, 8, 4}, vMid{2, 3, 2};
    const SearchCase cases[] = {
        {"yuv420p", 17, 9, 10, {{1, y00}}, 0, Next, 1, y00},
        {"yuv420p", 17, 9, 10, {{1, y00}}, 1, Next, 0, {}},
        {"yuv420p", 17, 9, 10, {{10, uLast}}, 1, Next, 10, uLast},
        {"yuv420p", 17, 9, 10, {{10, uLast}}, 10, Previous, 0, {}},
        {"yuv420p", 17, 9, 10, {{3, vMid}, {7, y00}}, 3, Next, 7, y00},
        {"yuv420p", 17, 9, 10, {{3, vMid}, {7, y00}}, 7, Previous, 3, vMid},
        {"yuv420p", 17, 9, 10, {{3, vMid}, {7, y00}}, 11, Previous, 7, y00},
        {"yuv420p", 17, 9, 10, {{1, y00}}, 10, Previous, 1, y00},
        {"yuv420p", 17, 9, 10, {{5, vMid}, {5, uLast}}, 2, Next, 5, uLast}, // U before V
        {"yuv420p10le", 17, 9, 6, {{6, vMid}}, 2, Next, 6, vMid},
        {"yuv420p10le", 17, 9, 6, {{2, uLast}}, 6, Previous, 2, uLast},
        {"yuv444p", 5, 3, 4, {{4, {2, 4, 2}}}, 0, Next, 4, {2, 4, 2}},
        {"nv12", 17, 9, 5, {{3, {2, 8, 4}}}, 0, Next, 3, {2, 8, 4}},
        {"yuyv422", 7, 3, 5, {{4, {1, 3, 2}}, {2, {0, 6, 0}}}, 5, Previous, 4, {1, 3, 2}},
        // Frames of 2 MiB: several blocks of the search.
        {"yuv444p", 1024, 683, 12, {{11, {1, 1023, 682}}}, 1, Next, 11, {1, 1023, 682}},
        {"yuv444p", 1024, 683, 12, {{2, {0, 5, 0}}}, 12, Previous, 2, {0, 5, 0}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.format << " " << c.width << "x" << c.height << " from " << c.current
                     << (c.direction == Next ? " next" : " previous"));
        PairOnDisk pair(c.format, c.width, c.height, c.frames);
        for (const auto& [frame, at] : c.changes)
            pair.Change(frame, at);
        PairFiles files = pair.Write();
        int64_t lastProgress = -1, progressTotal = -1;
        SearchCallbacks callbacks;
        callbacks.progress = [&](int64_t frame, int64_t total) {
            lastProgress = frame;
            progressTotal = total;
        };
        const SearchOutcome found =
            FindDifference(files, pair.layout, c.current, c.direction, callbacks);
        if (c.expectFrame == 0) {
            EXPECT_EQ(found.kind, SearchOutcome::NoDifference);
            if (progressTotal > 0) {
                EXPECT_EQ(lastProgress, c.direction == Next ? c.frames : 1);
            }
        } else {
            ASSERT_EQ(found.kind, SearchOutcome::Found);
            EXPECT_EQ(found.frame, c.expectFrame);
            EXPECT_EQ(found.at, c.expectAt);
        }
    }
}

TEST(DifferenceSearch, TheShorterFileDecides) {
    PairOnDisk pair("yuv420p", 8, 4, 5);
    pair.Change(5, {0, 1, 1});
    PairFiles files = pair.Write(pair.layout.frameBytes + 3); // b: 3 whole frames and a part
    EXPECT_EQ(files.FrameCount(0), 5);
    EXPECT_EQ(files.FrameCount(1), 3);
    EXPECT_EQ(FindDifference(files, pair.layout, 0, SearchDirection::Next).kind,
              SearchOutcome::NoDifference);
}

TEST(DifferenceSearch, AFileShorterThanAFrameHasNothingToSearch) {
    PairOnDisk pair("yuv420p", 8, 4, 1);
    PairFiles files = pair.Write(1);
    EXPECT_EQ(files.CommonFrameCount(), 0);
    EXPECT_EQ(FindDifference(files, pair.layout, 0, SearchDirection::Next).kind,
              SearchOutcome::NoDifference);
    EXPECT_EQ(FindDifference(files, pair.layout, 1, SearchDirection::Previous).kind,
              SearchOutcome::NoDifference);
}

TEST(DifferenceSearch, CancelledAtOnce) {
    PairOnDisk pair("yuv420p", 8, 4, 3);
    pair.Change(2, {0, 0, 0});
    PairFiles files = pair.Write();
    SearchCallbacks callbacks;
    int asked = 0;
    callbacks.cancelled = [&] { return ++asked > 0; };
    EXPECT_EQ(FindDifference(files, pair.layout, 0, SearchDirection::Next, callbacks).kind,
              SearchOutcome::Cancelled);
    EXPECT_EQ(asked, 1);
}

// A file cut short while the search runs: the frames it no longer holds are not searched, and the
// search ends normally.
TEST(DifferenceSearch, AFileThatShrinksMeanwhile) {
    PairOnDisk pair("yuv444p", 1024, 1024, 10); // 3 MiB frames: two a block
    pair.Change(9, {0, 0, 0});
    PairFiles files = pair.Write();
    SearchCallbacks callbacks;
    callbacks.progress = [&](int64_t, int64_t) {
        ASSERT_EQ(::truncate(pair.pathB.c_str(), off_t(pair.layout.frameBytes * 5 + 7)), 0);
    };
    EXPECT_EQ(FindDifference(files, pair.layout, 0, SearchDirection::Next, callbacks).kind,
              SearchOutcome::NoDifference);
    EXPECT_EQ(files.FrameCount(1), 5);
}

TEST(PairFiles, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string a = dir.Write("a.yuv", std::vector<uint8_t>(10));
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(PairFiles(a, fifo, 10), PairFileError);
    EXPECT_THROW(PairFiles(a, dir.Path().string(), 10), PairFileError);
    try {
        PairFiles(a, dir.File("missing.yuv"), 10);
        ADD_FAILURE();
    } catch (const PairFileError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.yuv"), std::string::npos);
    }
}

TEST(PairMeasurement, MeasuresEveryFrameInOrder) {
    PairOnDisk pair("yuv420p", 33, 17, 9);
    pair.Change(4, {1, 2, 3});
    pair.Change(9, {0, 32, 16});
    PairFiles files = pair.Write();
    std::vector<int64_t> seen, differing;
    const int64_t measured =
        MeasurePair(files, pair.layout, 9, [&](int64_t f, const PairMeasures& m) {
            seen.push_back(f);
            if (!m.Identical()) differing.push_back(f);
            return true;
        });
    EXPECT_EQ(measured, 9);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(differing, (std::vector<int64_t>{4, 9}));
    // Stopped by the caller, and ended early by a file that shrank.
    EXPECT_EQ(
        MeasurePair(files, pair.layout, 9, [](int64_t f, const PairMeasures&) { return f < 3; }),
        3);
    ASSERT_EQ(::truncate(pair.pathA.c_str(), off_t(pair.layout.frameBytes * 6 - 1)), 0);
    EXPECT_EQ(MeasurePair(files, pair.layout, 9, [](int64_t, const PairMeasures&) { return true; }),
              5);
}

} // namespace
