/*
 * Runs the search for the nearest differing frame, and the measuring of a pair frame by frame,
 * over real files in a temporary directory. PairOnDisk fills two equal files in memory, Change
 * flips single samples in the second, and Write stores both and opens them for FindDifference or
 * MeasurePair. A change made after Write no longer reaches the disk, so the order is build,
 * change, write, search. The Y4M tests wrap the same bytes with AsY4m and take the framing from
 * FramingOf. Files that shrink during use are made by truncating them on disk while the pair is
 * open.
 */
#include "compare/DifferenceSearch.h"
#include "compare/PairFiles.h"
#include "compare/PairMeasurement.h"
#include "tests/compare/NamedFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Two files of `frames` equal frames; `b` differs where the case says.
struct PairOnDisk {
    // Holds the files of one case, so tests that need further streams write them here too.
    TempDir dir;
    NamedFrames layout;
    // The contents of both files as Write stores them: `a` keeps the pattern, `b` takes the
    // changes.
    std::vector<uint8_t> a, b;
    // Empty until Write fills them; the Y4M tests leave them so and put their own paths into the
    // source.
    std::string pathA, pathB;

    PairOnDisk(const char* format, int32_t width, int32_t height, int64_t frames)
        : layout(format, width, height) {
        a.resize(layout.FrameBytes() * uint64_t(frames));
        // The pattern runs on through the whole file instead of starting anew in each frame: byte
        // 15 is 195, byte 16 is 208 % 200 = 8.
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<uint8_t>((i * 13) % 200);
        b = a;
    }
    // Changes sample `at` of frame `frame` (from 1): the low bit of its value.
    void Change(int64_t frame, const SamplePosition& at) {
        // A layout that keeps its value in the high bits has its lowest value bit further up the
        // word: at p010le's depth of 10 that is bit 16 - 10 = 6, so the flip is 64 instead of 1.
        const int lowBits = layout.layout.highBits ? 16 - layout.layout.depth : 0;
        // In a big-endian word the low byte is the second one, so yuv422p12be is changed one byte
        // after the sample's offset.
        const bool lowByteLast = layout.layout.depth > 8 && layout.layout.bigEndian;
        // The flip is an exclusive or, so changing the same sample of the same frame twice would
        // restore it and leave the frames equal.
        b[uint64_t(frame - 1) * layout.FrameBytes() + layout.OffsetOf(at) +
          (lowByteLast ? 1 : 0)] ^= static_cast<uint8_t>(1 << lowBits);
    }
    // Leaves the framing at its default, which suits the raw files of Write; a Y4M test has to set
    // it as well as the paths.
    PairSource Source() const {
        PairSource source;
        source.paths = {pathA, pathB};
        source.layout = layout.layout;
        source.geometry = layout.geometry;
        return source;
    }
    // Drops `trimB` bytes from the end of `b`, which must hold at least that many. The paths are
    // set before Source copies them into the pair that is opened.
    PairFiles Write(size_t trimB = 0) {
        pathA = dir.Write("a.yuv", a);
        pathB = dir.Write("b.yuv", std::vector<uint8_t>(b.begin(), b.end() - long(trimB)));
        return PairFiles(Source());
    }
};

// The frames of `raw` as a Y4M stream: `header` (without its newline), then each frame behind a
// FRAME line, frame k's carrying `parameters(k)` (from 0); `frames` of them.
std::vector<uint8_t> AsY4m(const std::vector<uint8_t>& raw, uint64_t frameBytes,
                           const std::string& header,
                           const std::function<std::string(size_t)>& parameters) {
    std::vector<uint8_t> out(header.begin(), header.end());
    out.push_back('\n');
    // `raw` must be a whole number of frames: the loop also starts on a partial last frame, and
    // the copy would then run past the end of the vector.
    for (size_t k = 0; k * frameBytes < raw.size(); ++k) {
        const std::string line = "FRAME" + parameters(k) + "\n";
        out.insert(out.end(), line.begin(), line.end());
        out.insert(out.end(), raw.begin() + long(k * frameBytes),
                   raw.begin() + long((k + 1) * frameBytes));
    }
    return out;
}

// A file's framing as the viewer and the tool take it: from its header, if it is a Y4M stream.
StreamFraming FramingOf(const std::string& path) {
    // The file is opened before its name is looked at, so a path that SequenceFile refuses throws
    // here for raw files too.
    SequenceFile file(path);
    if (!IsY4mFileName(path)) return {};
    const auto header = file.ReadY4mHeader(nullptr);
    // A stream whose header cannot be read gets the same default framing as a raw file.
    return header ? file.Y4mFraming(*header) : StreamFraming{};
}

// One row: the samples changed, where the search starts and what it must find. Frames count from 1
// and the start frame is itself not searched, so 0 starts before the first frame and 11 of 10
// starts behind the last.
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
    // Positions are plane, x, y. At 17x9 in yuv420p the chroma planes round up to 9x5, so {1, 8,
    // 4} is the very last U sample, in the odd column and row that rounding down would miss.
    const SamplePosition y00{0, 0, 0}, uLast{1, 8, 4}, vMid{2, 3, 2};
    // The rows place changes at the first and last sample of a plane, on the start frame itself,
    // and on both sides of it. In frame 5 of the U and V row, V is changed first, so the answer
    // must follow plane order and not the order of the changes.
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
        {"p010le", 17, 9, 5, {{2, {2, 8, 4}}, {4, {0, 16, 8}}}, 2, Next, 4, {0, 16, 8}},
        {"uyvy422", 8, 2, 4, {{3, {2, 3, 1}}}, 0, Next, 3, {2, 3, 1}},
        {"gray10le", 5, 5, 4, {{2, {0, 4, 4}}}, 4, Previous, 2, {0, 4, 4}},
        {"yuv422p12be", 6, 3, 4, {{3, {1, 2, 2}}}, 0, Next, 3, {1, 2, 2}},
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
        // Both stay at -1 if the search never reports, which the check further down relies on.
        int64_t lastProgress = -1, progressTotal = -1;
        SearchCallbacks callbacks;
        callbacks.progress = [&](int64_t frame, int64_t total) {
            lastProgress = frame;
            progressTotal = total;
        };
        const SearchOutcome found = FindDifference(files, c.current, c.direction, callbacks);
        if (c.expectFrame == 0) {
            EXPECT_EQ(found.kind, SearchOutcome::NoDifference);
            // A search may end without a report, so the last one is checked only if there was one.
            if (progressTotal > 0) {
                // A fruitless search must have reported up to the end it runs towards: frame 10 of
                // 10 going forward, frame 1 going back.
                EXPECT_EQ(lastProgress, c.direction == Next ? c.frames : 1);
            }
        } else {
            // Stops the test here on another outcome, since the frame and position mean something
            // only when a difference was found.
            ASSERT_EQ(found.kind, SearchOutcome::Found);
            EXPECT_EQ(found.frame, c.expectFrame);
            EXPECT_EQ(found.at, c.expectAt);
        }
    }
}

// Y4M streams are searched and measured on their samples alone: FRAME lines of other lengths and
// parameters, and a raw file beside a stream, compare as their frames do.
TEST(DifferenceSearch, Y4mStreamsAndRawFiles) {
    PairOnDisk pair("yuv420p10le", 17, 9, 6);
    // {2, 8, 4} is the last V sample, so in a stream this change lies right before the next FRAME
    // line, where an offset wrong by one sample would show.
    pair.Change(2, {2, 8, 4});
    pair.Change(5, {0, 3, 1});
    const uint64_t frameBytes = pair.layout.FrameBytes();
    const std::string header = "YUV4MPEG2 W17 H9 F25:1 Ip C420p10";
    const auto plain = [](size_t) { return std::string(); };
    // Three digits in every frame keep the lines equally long within the stream: " Xnumber=100"
    // makes 18 bytes with FRAME and the newline, against 6 in the plain stream. The same frame
    // thus lies at different offsets in the two files.
    const auto numbered = [](size_t k) { return " Xnumber=" + std::to_string(100 + k); };
    const std::string rawA = pair.dir.Write("a.yuv", pair.a);
    const std::string y4mA = pair.dir.Write("a.y4m", AsY4m(pair.a, frameBytes, header, plain));
    const std::string y4mB = pair.dir.Write("b.y4m", AsY4m(pair.b, frameBytes, header, numbered));
    const std::string rawB = pair.dir.Write("b.yuv", pair.b);
    // Stream with stream, raw with stream, and stream with raw, so that each side of the pair is
    // read both ways.
    for (const auto& [pathA, pathB] : {std::pair{y4mA, y4mB}, {rawA, y4mB}, {y4mA, rawB}}) {
        SCOPED_TRACE(pathA + " " + pathB);
        PairSource source = pair.Source();
        source.paths = {pathA, pathB};
        // Taken per file, as one side may be raw while the other has a header and FRAME lines to
        // step over.
        source.framing = {FramingOf(pathA), FramingOf(pathB)};
        PairFiles files(source);
        EXPECT_EQ(files.CommonFrameCount(), 6);
        // Frame 2 differs as well but is the start, so the next difference is 5; backwards from 5
        // it is 2.
        const SearchOutcome next = FindDifference(files, 2, SearchDirection::Next);
        EXPECT_EQ(next.frame, 5);
        EXPECT_EQ(next.at, (SamplePosition{0, 3, 1}));
        const SearchOutcome previous = FindDifference(files, 5, SearchDirection::Previous);
        EXPECT_EQ(previous.frame, 2);
        EXPECT_EQ(previous.at, (SamplePosition{2, 8, 4}));
        std::vector<int64_t> differing;
        // The differing FRAME parameters must not count as differences: the other four frames have
        // to measure as identical.
        EXPECT_EQ(MeasurePair(files, 6,
                              [&](int64_t f, const PairMeasures& m) {
                                  if (!m.Identical()) differing.push_back(f);
                                  return true;
                              }),
                  6);
        EXPECT_EQ(differing, (std::vector<int64_t>{2, 5}));
    }
}

// A stream ends before the first record without its FRAME line, as the viewer reads it: what
// follows is neither counted, searched nor measured.
TEST(DifferenceSearch, AY4mStreamEndsAtAMissingFrameLine) {
    PairOnDisk pair("yuv420p", 8, 4, 6);
    pair.Change(5, {0, 1, 1});
    const uint64_t frameBytes = pair.layout.FrameBytes();
    const std::string header = "YUV4MPEG2 W8 H4 F25:1";
    // Here frames count from 0. The 1 is the header's newline and the 6 is "FRAME" with its own:
    // with a header of 21 bytes and frames of 48, frame 3 has its line at 22 + 3 * 54 = 184.
    const auto lineOf = [&](uint64_t frame) {
        return header.size() + 1 + frame * (6 + frameBytes);
    };
    std::vector<uint8_t> broken = AsY4m(pair.b, frameBytes, header, [](size_t) { return ""; });
    broken[lineOf(3)] = 'X'; // frame 4's FRAME line
    PairSource source = pair.Source();
    source.paths = {pair.dir.Write("a.yuv", pair.a), pair.dir.Write("b.y4m", broken)};
    // The framing is read after the line was broken, so it already describes the damaged stream.
    source.framing = {StreamFraming{}, FramingOf(source.paths[1])};
    PairFiles files(source);
    // The one change is in frame 5, behind the broken line of frame 4, and so must stay unseen.
    EXPECT_EQ(FindDifference(files, 0, SearchDirection::Next).kind, SearchOutcome::NoDifference);
    // Sized for the three records asked for, though fewer come back.
    std::vector<uint8_t> buffer(3 * files.File(1).RecordBytes());
    // Asks file 1 for three frames from frame 3 on; frame 4 has no line, so one frame is
    // delivered.
    EXPECT_EQ(files.ReadFrames(1, 3, 3, buffer.data()), 1);
    // Counted at the start: a stream whose last records have lost their lines.
    for (uint64_t frame : {4, 5})
        broken[lineOf(frame)] = 'X';
    // Index 3 is still broken from above, so records 4 to 6 have all lost their lines and three
    // frames remain.
    EXPECT_EQ(FramingOf(pair.dir.Write("cut.y4m", broken)).frames, 3u);
}

// The change in frame 5 exists in `b` before trimming but is cut off with the end of the file, so
// there is nothing left to find.
TEST(DifferenceSearch, TheShorterFileDecides) {
    PairOnDisk pair("yuv420p", 8, 4, 5);
    pair.Change(5, {0, 1, 1});
    // Five frames of 48 bytes less 51 leave 189: three frames and 45 bytes, which do not count as
    // a frame.
    PairFiles files = pair.Write(pair.layout.FrameBytes() + 3); // b: 3 whole frames and a part
    EXPECT_EQ(files.FrameCount(0), 5);
    EXPECT_EQ(files.FrameCount(1), 3);
    EXPECT_EQ(FindDifference(files, 0, SearchDirection::Next).kind, SearchOutcome::NoDifference);
}

// 47 of 48 bytes are left in `b`. Both directions start outside the empty range of common frames
// and must end at once.
TEST(DifferenceSearch, AFileShorterThanAFrameHasNothingToSearch) {
    PairOnDisk pair("yuv420p", 8, 4, 1);
    PairFiles files = pair.Write(1);
    EXPECT_EQ(files.CommonFrameCount(), 0);
    EXPECT_EQ(FindDifference(files, 0, SearchDirection::Next).kind, SearchOutcome::NoDifference);
    EXPECT_EQ(FindDifference(files, 1, SearchDirection::Previous).kind,
              SearchOutcome::NoDifference);
}

TEST(DifferenceSearch, CancelledAtOnce) {
    PairOnDisk pair("yuv420p", 8, 4, 3);
    pair.Change(2, {0, 0, 0});
    PairFiles files = pair.Write();
    SearchCallbacks callbacks;
    int asked = 0;
    // Says yes to the first question and counts the questions, so the test also sees that the
    // search does not ask again after being told to stop.
    callbacks.cancelled = [&] { return ++asked > 0; };
    // Frame 2 would be a find; being cancelled has to win over it.
    EXPECT_EQ(FindDifference(files, 0, SearchDirection::Next, callbacks).kind,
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
        // Each report cuts the file to the same length, five frames and 7 bytes, so repeated
        // reports do no more harm. A failed ASSERT leaves just this lambda, not the test.
        ASSERT_EQ(::truncate(pair.pathB.c_str(), off_t(pair.layout.FrameBytes() * 5 + 7)), 0);
    };
    EXPECT_EQ(FindDifference(files, 0, SearchDirection::Next, callbacks).kind,
              SearchOutcome::NoDifference);
    // The count follows the file's present length, not the ten frames it had when opened.
    EXPECT_EQ(files.FrameCount(1), 5);
}

TEST(PairFiles, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string a = dir.Write("a.yuv", std::vector<uint8_t>(10));
    const std::string fifo = dir.File("fifo");
    // Nobody writes to this FIFO, and a plain blocking open for reading would wait for a writer
    // forever; the refusal has to come without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(SequenceFile{fifo}, PairFileError);
    EXPECT_THROW(SequenceFile{dir.Path().string()}, PairFileError);
    PairSource source;
    source.geometry = ComputeLayoutGeometry(kYuv420p, 4, 2).value();
    source.paths = {a, dir.File("missing.yuv")};
    // Caught by hand because the message is checked too: it must name the file that is missing,
    // not the one that opened.
    try {
        PairFiles files(source);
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
    // Filled without a lock, which holds as long as the callback is never run by two threads at
    // once.
    std::vector<int64_t> seen, differing;
    const int64_t measured = MeasurePair(files, 9, [&](int64_t f, const PairMeasures& m) {
        seen.push_back(f);
        if (!m.Identical()) differing.push_back(f);
        return true;
    });
    EXPECT_EQ(measured, 9);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(differing, (std::vector<int64_t>{4, 9}));
    // Stopped by the caller, and ended early by a file that shrank.
    EXPECT_EQ(MeasurePair(files, 9, [](int64_t f, const PairMeasures&) { return f < 3; }), 3);
    // One byte short of six frames leaves five whole ones. This time `a` is cut, and it comes last
    // because the earlier runs need the full file.
    ASSERT_EQ(::truncate(pair.pathA.c_str(), off_t(pair.layout.FrameBytes() * 6 - 1)), 0);
    EXPECT_EQ(MeasurePair(files, 9, [](int64_t, const PairMeasures&) { return true; }), 5);
}

// A system that refuses threads: the measurement goes on with the workers it lets start, or on
// the caller's thread alone, the same frames in the same order.
TEST(PairMeasurement, RefusedThreadsMeanFewerWorkers) {
    PairOnDisk pair("yuv420p", 8, 4, 9);
    pair.Change(4, {0, 1, 1});
    PairFiles files = pair.Write();
    // One or two refused starts may leave some workers; a thousand is meant to leave the caller's
    // thread alone.
    for (const int refused : {1, 2, 1000}) {
        SCOPED_TRACE(refused);
        RefuseThreadStartsForTesting(refused);
        std::vector<int64_t> seen, differing;
        EXPECT_EQ(MeasurePair(files, 9,
                              [&](int64_t f, const PairMeasures& m) {
                                  seen.push_back(f);
                                  if (!m.Identical()) differing.push_back(f);
                                  // Stops at frame 7 of 9, so that stopping is tested with few
                                  // workers too.
                                  return f < 7;
                              }),
                  7);
        EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(differing, (std::vector<int64_t>{4}));
    }
    // The setting outlives the test, so it is cleared for those that run afterwards in this
    // process.
    RefuseThreadStartsForTesting(0);
}

} // namespace
