// The blending of the values' characters over pixels: every variant this processor runs gives
// the reference's pixels, over spans of any length, clipped anywhere, in black and white.
#include "window/CoverageBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(CoverageBlend, EveryVariantGivesTheReferencesPixels) {
    std::mt19937 random(14);
    constexpr int kWidth = 160, kRows = 6;
    std::vector<uint32_t> ground(kWidth);
    for (uint32_t& p : ground)
        p = uint32_t(random()) | 0xff000000u;
    std::vector<uint8_t> coverage(size_t(kRows) * 64);
    // Coverage as characters have it: runs of none, and mostly none or full, some in between.
    for (size_t i = 0; i < coverage.size(); ++i) {
        const uint32_t kind = random() % 4;
        coverage[i] = i / 8 % 3 == 0 || kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
    }
    std::vector<CoverageSpan> spans;
    for (int count = 0; count <= 40; ++count)
        for (const bool white : {false, true}) {
            const int begin = int(random() % uint32_t(kWidth - count));
            const int top = int(random() % 3);
            spans.push_back(CoverageSpan{begin, count, coverage.data() + random() % 8, 48 + 8 * top,
                                         top, top + 2, white});
        }
    for (const CoverageBlendVariant& variant : CoverageBlendVariants()) {
        if (!variant.supported()) continue;
        SCOPED_TRACE(variant.name);
        for (int row = 0; row < kRows; ++row) {
            std::vector<uint32_t> expected = ground, line = ground;
            BlendCoverageScalar(expected.data(), row, spans);
            variant.blend(line.data(), row, spans);
            EXPECT_EQ(line, expected) << "row " << row;
            if (row == 1) {
                EXPECT_NE(expected, ground); // something is blended
            }
        }
    }
}

// A line of enlarged pixels written with their texts at once is the line of those pixels with
// the texts blended over it, in every variant.
TEST(CoverageBlend, GroundWrittenWithItsCoverageIsGroundBlendedOver) {
    std::mt19937 random(41);
    constexpr int kRowBytes = 96, kRows = 3;
    std::vector<uint8_t> coverage(size_t(kRows) * kRowBytes);
    // Coverage as characters have it: runs of none, and mostly none or full, some in between.
    for (size_t i = 0; i < coverage.size(); ++i) {
        const uint32_t kind = random() % 4;
        coverage[i] = i / 8 % 3 == 0 || kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
    }
    std::vector<GroundRun> runs;
    int width = 0;
    for (int count = 1; count <= 40; ++count) {
        const bool none = count % 7 == 0;
        // Every third run with coverage has a second layer, blended over the first.
        const uint8_t* const second =
            none || count % 3 != 0 ? nullptr : coverage.data() + random() % 48;
        runs.push_back(GroundRun{width, count, uint32_t(random()) | 0xff000000u,
                                 none ? nullptr : coverage.data() + random() % 48, kRowBytes,
                                 count % 2 == 0, second});
        width += count;
    }
    std::vector<std::vector<uint32_t>> expected(kRows, std::vector<uint32_t>(size_t(width)));
    for (int row = 0; row < kRows; ++row)
        for (const GroundRun& run : runs) {
            std::fill_n(expected[size_t(row)].begin() + run.begin, run.count, run.ground);
            if (!run.coverage) continue;
            for (const uint8_t* layer : {run.coverage, run.second}) {
                if (!layer) continue;
                const CoverageSpan span{run.begin, run.count, layer,    run.rowLength,
                                        0,         kRows - 1, run.white};
                BlendCoverageScalar(expected[size_t(row)].data(), row,
                                    std::span<const CoverageSpan>(&span, 1));
            }
        }
    for (const CoverageBlendVariant& variant : CoverageBlendVariants()) {
        if (!variant.supported()) continue;
        SCOPED_TRACE(variant.name);
        for (int row = 0; row < kRows; ++row) {
            std::vector<uint32_t> line(size_t(width), 0x12345678u);
            variant.write(GroundLines{line.data(), 0, row, 1}, runs);
            EXPECT_EQ(line, expected[size_t(row)]) << "row " << row;
        }
        // Rows 1 and 2 at once, into lines further apart than they are wide: the pixels between
        // them stay as they were.
        const int stride = width + 5;
        std::vector<uint32_t> lines(size_t(stride) * 2, 0x12345678u);
        variant.write(GroundLines{lines.data(), stride, 1, 2}, runs);
        for (int k = 0; k < 2; ++k) {
            const auto line = lines.begin() + k * stride;
            EXPECT_TRUE(std::equal(line, line + width, expected[size_t(1 + k)].begin()))
                << "line " << k << " of two";
            EXPECT_TRUE(std::all_of(line + width, line + stride,
                                    [](uint32_t p) { return p == 0x12345678u; }));
        }
    }
}

// The lines of enlarged pixels that no text inks are their grounds alone, whatever coverage the
// runs carry for the other lines, written from the runs or copied from such a line.
TEST(CoverageBlend, GroundAloneIsTheGroundsWithoutTheirCoverage) {
    const std::vector<uint8_t> coverage(64, 200);
    std::vector<GroundRun> runs;
    std::vector<uint32_t> expected;
    for (int count = 1; count <= 24; ++count) {
        const uint32_t ground = 0xff000000u | uint32_t(count) * 0x010305u;
        runs.push_back(GroundRun{int32_t(expected.size()), count, ground, coverage.data(), 32,
                                 count % 2 == 0});
        expected.insert(expected.end(), size_t(count), ground);
    }
    for (const CoverageBlendVariant& variant : CoverageBlendVariants()) {
        if (!variant.supported()) continue;
        SCOPED_TRACE(variant.name);
        std::vector<uint32_t> line(expected.size(), 0x12345678u);
        variant.write(GroundLines{line.data(), 0, kGroundAlone, 1}, runs);
        EXPECT_EQ(line, expected);
        // The next such line, copied from this one in pieces of every length up to 17 pixels
        // (where the vector copies end) and then the rest.
        std::vector<uint32_t> next(line.size(), 0x12345678u);
        size_t done = 0;
        for (int32_t count = 0; count <= 17; done += size_t(count), ++count)
            variant.copy(next.data() + done, line.data() + done, count);
        variant.copy(next.data() + done, line.data() + done, int32_t(line.size() - done));
        EXPECT_EQ(next, expected);
    }
}

} // namespace
