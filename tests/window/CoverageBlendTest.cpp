// The blending of the values' characters over pixels: every variant this processor runs gives
// the reference's pixels, over spans of any length, clipped anywhere, in black and white.
#include "window/CoverageBlend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(CoverageBlend, EveryVariantGivesTheReferencesPixels) {
    std::mt19937 random(14);
    constexpr int kWidth = 160, kRows = 6;
    std::vector<uint32_t> ground(kWidth);
    for (uint32_t& p : ground)
        p = uint32_t(random()) | 0xff000000u;
    // Coverage as characters have it: mostly none or full, some in between.
    std::vector<uint8_t> coverage(size_t(kRows) * 64);
    for (uint8_t& a : coverage) {
        const uint32_t kind = random() % 4;
        a = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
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

} // namespace
