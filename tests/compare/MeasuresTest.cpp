/*
 * Checks the measures taken between two frames, from the row kernels up to the status text. Frame
 * tests build two equal patterned frames over one layout, change single samples through
 * CraftedFrame, and compare the sums, largest difference, position and PSNR found with values
 * worked out by hand. Kernel tests run the fast row functions and the plain reference over the
 * same random rows and expect equal results. The text tests skip frames altogether and format
 * measures filled in directly, so their decibels follow from chosen squared sums.
 */
#include "compare/PairMeasures.h"
#include "compare/SampleKernels.h"
#include "tests/compare/NamedFrames.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A frame of one layout filled with a pattern of values within its depth, one of which can be
// changed.
struct CraftedFrame {
    // Held by reference, so the NamedFrames must outlive the frame; two frames built on the same
    // one share its geometry and start with equal bytes.
    const NamedFrames& frames;
    std::vector<uint8_t> bytes;

    explicit CraftedFrame(const NamedFrames& f) : frames(f), bytes(f.FrameBytes()) {
        // A format without chroma has only plane 0, so the pattern must not touch planes 1 and 2.
        // The remainder stays at or below 250 and is shifted up to the depth: at 10 bits the
        // largest value is 250 << 2 = 1000, within 1023.
        const int32_t planes = f.layout.HasChroma() ? 3 : 1;
        for (int32_t p = 0; p < planes; ++p)
            for (int32_t y = 0; y < f.geometry.planes[p].height; ++y)
                for (int32_t x = 0; x < f.geometry.planes[p].width; ++x)
                    Set({p, x, y}, int((x * 7 + y * 13 + p * 29) % 251) << (f.layout.depth - 8));
    }
    // Takes the plain sample value, from 0 to 2^depth - 1, whatever way the format packs it into
    // bytes.
    void Set(const SamplePosition& at, int value) {
        frames.Store(bytes.data(), at, static_cast<uint32_t>(value));
    }
    FrameView View() const { return frames.ViewOf(bytes.data()); }
};

// The change is applied to a mid-range sample, so delta must lie from -2^(depth-1) to 2^(depth-1)
// - 1: at 10 bits, from -512 to 511.
struct ChangeCase {
    const char* format;
    int32_t width, height;
    SamplePosition at;
    int delta;
};

// One changed sample, in every layout of the Format menu and a few more: its plane alone differs,
// by exactly that amount, at exactly that place.
TEST(PairMeasures, FindOneChangedSample) {
    // Odd sizes reach chroma samples that only part of a luma block covers: 17x9 in 4:2:0 has 9x5
    // chroma planes, so 8,4 is their last sample. The wide single rows put the change at the very
    // end of a long row.
    const ChangeCase cases[] = {
        {"yuv420p", 16, 8, {0, 0, 0}, 1},
        {"yuv420p", 16, 8, {0, 15, 7}, -3},
        {"yuv420p", 17, 9, {1, 8, 4}, 5},
        {"yuv420p", 17, 9, {2, 0, 4}, 100},
        {"yuv444p", 5, 3, {2, 4, 2}, -1},
        {"yuv422p", 7, 5, {1, 3, 4}, 2},
        {"gray", 3, 3, {0, 2, 2}, 7},
        {"yuv420p10le", 16, 8, {0, 3, 5}, 1},
        {"yuv420p10le", 17, 9, {2, 8, 4}, -200},
        {"yuv444p10le", 1, 1, {1, 0, 0}, 9},
        {"yuv420p16le", 33, 3, {0, 32, 2}, 1000},
        {"yuv420p", 1, 1, {1, 0, 0}, 1},
        {"yuv420p", 4001, 2, {0, 4000, 1}, 9},
        {"yuv444p12le", 2049, 1, {2, 2048, 0}, 3},
        {"nv12", 17, 9, {1, 8, 4}, 3},
        {"nv21", 6, 4, {2, 2, 1}, -4},
        {"yuyv422", 7, 3, {0, 6, 2}, 2},
        {"uyvy422", 8, 2, {1, 3, 1}, 5},
        {"yuyv422", 8, 2, {2, 0, 0}, -6},
        {"gray10le", 5, 5, {0, 4, 4}, 300},
        {"p010le", 17, 9, {0, 16, 8}, -7},
        {"p010le", 17, 9, {2, 8, 4}, 511},
        {"yuv420p10be", 9, 5, {1, 4, 2}, -2},
        {"gray16be", 3, 2, {0, 1, 1}, 32767},
        {"yv12", 9, 5, {2, 4, 2}, 3},
        {"yuv422p10le", 7, 3, {1, 3, 2}, -511},
        {"yuv420p12le", 5, 5, {2, 2, 2}, 2047},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.format << " " << c.width << "x" << c.height << " plane " << c.at.plane
                     << " " << c.at.x << "," << c.at.y);
        const NamedFrames layout(c.format, c.width, c.height);
        CraftedFrame a(layout), b(layout);
        // Starting from the middle leaves room both ways. For gray16be it is 32768, and adding
        // 32767 gives 65535, the top of the range.
        const int mid = 1 << (layout.layout.depth - 1);
        a.Set(c.at, mid);
        b.Set(c.at, mid + c.delta);
        const PairMeasures m = MeasureFrames(a.View(), b.View());
        ASSERT_TRUE(m.firstDifference);
        EXPECT_EQ(*m.firstDifference, c.at);
        // The search that stops at a position must agree with the full measurement.
        EXPECT_EQ(FirstDifference(a.View(), b.View()), c.at);
        EXPECT_EQ(m.LargestAbs(), static_cast<uint32_t>(std::abs(c.delta)));
        for (int32_t p = 0; p < m.planeCount; ++p) {
            if (p != c.at.plane) {
                EXPECT_TRUE(m.planes[p].Identical());
                // An identical plane has no squared error to divide by, so its PSNR is empty
                // rather than a number.
                EXPECT_FALSE(m.Psnr(p));
                continue;
            }
            // A negative delta wraps when made unsigned, but the product modulo 2^64 is still the
            // square: -3 gives 9.
            EXPECT_EQ(m.planes[p].squaredSum, uint64_t(c.delta) * uint64_t(c.delta));
            const double peak = (1 << layout.layout.depth) - 1;
            // The plane's own size counts, not the picture's. Plane 1 of 17x9 in yuv420p has 45
            // samples, so a delta of 5 gives 10 * log10(255 * 255 * 45 / 25), about 50.68 dB.
            const double samples =
                double(layout.geometry.planes[p].width) * layout.geometry.planes[p].height;
            ASSERT_TRUE(m.Psnr(p));
            EXPECT_NEAR(*m.Psnr(p), 10 * std::log10(peak * peak * samples / (c.delta * c.delta)),
                        1e-9);
            // With one plane differing, the weighted average is that plane's PSNR.
            EXPECT_NEAR(*m.WeightedPsnr(), *m.Psnr(p), 1e-9);
        }
        EXPECT_FALSE(MeasureFrames(a.View(), a.View()).firstDifference);
    }
}

// p010le keeps its 10-bit values in the top bits of each word: the bits below are not measured,
// whatever a writer leaves there (FFmpeg's own p010le output fills them).
TEST(PairMeasures, P010leBitsBelowTheValueAreNotMeasured) {
    const NamedFrames layout("p010le", 8, 4);
    CraftedFrame a(layout), b(layout);
    const SamplePosition y{0, 5, 2}, v{2, 3, 1};
    a.Set(y, 700);
    b.Set(y, 700);
    // 700 is stored as 700 << 6 = 0xAF00, so this makes the word 0xAF3F: the bytes differ while
    // the value does not.
    b.bytes[layout.OffsetOf(y)] |= 0x3f; // the low byte's bits below the value
    EXPECT_TRUE(MeasureFrames(a.View(), b.View()).Identical());
    EXPECT_FALSE(FirstDifference(a.View(), b.View()));
    // The altered low bits at y stay in place, so the first difference must skip them and land on
    // v, in the last plane.
    b.Set(v, 1023);
    a.Set(v, 1000);
    const PairMeasures m = MeasureFrames(a.View(), b.View());
    EXPECT_EQ(m.firstDifference, v);
    EXPECT_EQ(m.planes[2].squaredSum, 23u * 23u);
    EXPECT_EQ(m.Peak(), 1023.0);
}

TEST(PairMeasures, PlaneSizesFollowFfmpegsRounding) {
    const NamedFrames l("yuv420p", 175, 145);
    EXPECT_EQ(l.geometry.planes[1].width, 88);
    EXPECT_EQ(l.geometry.planes[1].height, 73);
    EXPECT_EQ(l.FrameBytes(), 175u * 145 + 2u * 88 * 73);
    // Two bytes a sample: 8 luma samples and two chroma planes of 2x2, 32 bytes in all.
    EXPECT_EQ(NamedFrames("yuv422p10le", 4, 2).FrameBytes(), 2u * (8 + 2 * 4));
    EXPECT_FALSE(LayoutFromName("nv99"));
    EXPECT_FALSE(ComputeLayoutGeometry(kYuv420p, 0, 2));
    // Each side is valid alone, but the frame would need 6 * 2^32 bytes, so the geometry is
    // refused.
    EXPECT_FALSE(ComputeLayoutGeometry(*LayoutFromName("yuv444p16le"), 65536, 65536));
}

// The vector forms against the scalar reference, on lengths around every block boundary.
TEST(SampleKernels, MatchTheReference) {
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 random(14);
    for (int32_t n : {0, 1, 15, 31, 32, 33, 63, 64, 65, 100, 16383, 16384, 16385, 262143, 262144,
                      262145, 300001}) {
        SCOPED_TRACE(n);
        // The extra element keeps the vectors from being empty when n is 0.
        std::vector<uint8_t> a(size_t(n) + 1), b(size_t(n) + 1);
        std::vector<uint16_t> a16(size_t(n) + 1), b16(size_t(n) + 1);
        for (int32_t i = 0; i < n; ++i) {
            // Mostly the largest differences, to reach the limits of the partial sums.
            a[i] = (random() & 3) ? 255 : static_cast<uint8_t>(random());
            // 255 against 0 squares to 65025, and 66052 such squares no longer fit in 32 bits,
            // which the longest rows exceed.
            b[i] = (random() & 3) ? 0 : static_cast<uint8_t>(random());
            // One square of 65535 just fits in 32 unsigned bits and two do not, so 16-bit sums
            // must widen at once.
            a16[i] = (random() & 3) ? 65535 : static_cast<uint16_t>(random());
            b16[i] = static_cast<uint16_t>(random() & 0xff);
        }
        RowDifference fast, reference, reference16;
        AccumulateRow8(a.data(), b.data(), n, fast);
        AccumulateRow8Reference(a.data(), b.data(), n, reference);
        EXPECT_EQ(fast.squaredSum, reference.squaredSum);
        EXPECT_EQ(fast.largestAbs, reference.largestAbs);
        // Swapping the rows turns the sign of each difference, which must change neither result.
        // The sum is emptied in the argument itself, so the first run does not count twice.
        AccumulateRow8(b.data(), a.data(), n, fast = {});
        EXPECT_EQ(fast.squaredSum, reference.squaredSum);
        // The words also one byte off their alignment, as in a Y4M frame after an odd FRAME line.
        std::vector<uint8_t> bytesA(2 * a16.size() + 1), bytesB(2 * b16.size() + 1);
        std::memcpy(bytesA.data() + 1, a16.data(), 2 * a16.size());
        std::memcpy(bytesB.data() + 1, b16.data(), 2 * b16.size());
        const auto* wordsA = reinterpret_cast<const uint8_t*>(a16.data());
        const auto* wordsB = reinterpret_cast<const uint8_t*>(b16.data());
        AccumulateRow16Reference(a16.data(), b16.data(), n, reference16);
        for (const auto& [rowA, rowB] :
             {std::pair{wordsA, wordsB}, {bytesA.data() + 1, bytesB.data() + 1}}) {
            RowDifference fast16;
            AccumulateRow16(rowA, rowB, n, fast16);
            EXPECT_EQ(fast16.squaredSum, reference16.squaredSum);
            EXPECT_EQ(fast16.largestAbs, reference16.largestAbs);
        }
        // Coded words against the reference on their decoded values.
        for (const auto& [bigEndian, lowBits] : {std::pair{true, 0}, {false, 6}, {true, 4}}) {
            std::vector<uint16_t> da(a16.size()), db(b16.size());
            for (size_t i = 0; i < a16.size(); ++i) {
                // The reference knows nothing of byte order or unused low bits, so it gets rows
                // decoded beforehand.
                da[i] = DecodeWord(a16[i], bigEndian, lowBits);
                db[i] = DecodeWord(b16[i], bigEndian, lowBits);
            }
            RowDifference coded, decoded;
            AccumulateRow16Coded(bytesA.data() + 1, bytesB.data() + 1, n, bigEndian, lowBits,
                                 coded);
            AccumulateRow16Reference(da.data(), db.data(), n, decoded);
            EXPECT_EQ(coded.squaredSum, decoded.squaredSum);
            EXPECT_EQ(coded.largestAbs, decoded.largestAbs);
        }
    }
}

TEST(SampleKernels, FirstDifferingSample) {
    std::vector<uint8_t> a(1000, 3), b(1000, 3);
    EXPECT_EQ(FirstDifferingSample(a.data(), b.data(), 1000, 1), -1);
    EXPECT_EQ(FirstDifferingSample(a.data(), b.data(), 500, 2), -1);
    b[777] = 4;
    EXPECT_EQ(FirstDifferingSample(a.data(), b.data(), 1000, 1), 777);
    // Byte 777 belongs to sample 777 / 2 = 388: the result counts samples, not bytes.
    EXPECT_EQ(FirstDifferingSample(a.data(), b.data(), 500, 2), 388); // its high byte
    // A length of 777 ends at index 776, just before the change.
    EXPECT_EQ(FirstDifferingSample(a.data(), b.data(), 777, 1), -1);
}

PairMeasures MeasuresWith(std::array<uint64_t, 3> squaredSums) {
    PairMeasures m;
    m.planeCount = 3;
    m.depth = 8;
    for (int p = 0; p < 3; ++p)
        m.planes[p] = {squaredSums[p], 100, squaredSums[p] ? 1u : 0u};
    // Left empty when all the sums are zero, as MeasureFrames leaves it for identical frames.
    if (squaredSums[0] || squaredSums[1] || squaredSums[2]) m.firstDifference = SamplePosition{};
    return m;
}

TEST(PairMeasures, StatusText) {
    // 65025 * 100 / sse: sse 100 gives 48.13 dB, 1000 gives 38.13 dB.
    EXPECT_EQ(PsnrText(MeasuresWith({0, 0, 0})), "identical");
    // The average weighs luma six times each chroma plane: (6 * 48.13 + 48.13 + 38.13) / 8 =
    // 46.88.
    EXPECT_EQ(PsnrText(MeasuresWith({100, 100, 1000})), "PSNR 48.13 / 48.13 / 38.13 dB (46.88)");
    // An identical plane drops out of the average with its weight: (48.13 + 38.13) / 2 = 43.13.
    EXPECT_EQ(PsnrText(MeasuresWith({0, 100, 1000})), "PSNR identical / 48.13 / 38.13 dB (43.13)");
    // The user's locale does not change the decimal point.
    const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(PsnrText(MeasuresWith({100, 100, 100})), "PSNR 48.13 / 48.13 / 48.13 dB (48.13)");
    // Where the locale is not installed, setlocale returns null and changes nothing, so there is
    // nothing to undo. Otherwise "C" must come back, since the locale is shared by the whole
    // process.
    if (old) std::setlocale(LC_ALL, "C");
    char small[10];
    // Ten bytes hold nine characters and the terminating zero; the result counts the characters
    // written, not the length of the full text.
    EXPECT_EQ(FormatPsnrText(MeasuresWith({100, 100, 100}), small, sizeof small), 9u);
    EXPECT_STREQ(small, "PSNR 48.1");
}

} // namespace
