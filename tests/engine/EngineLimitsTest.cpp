// Sizes at the edges of 32 bits, and a display set up for a size that the geometry was not.
#include "engine/FrameGeometry.h"
#include "engine/VidSeq.h"
#include "window/MainFrameState.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

struct LimitCase {
    int64_t width, height;
    bool b444, dual;
    bool accepted;
};

// Refusals must be computed without overflowing 64 bits either: 2147483647 squared, times three,
// does not fit.
TEST(FrameGeometryLimits, HugeSizesAreRefusedAndTheLargestDialogSizeFits) {
    const LimitCase cases[] = {
        {INT32_MAX, INT32_MAX, false, false, false},
        {INT32_MAX, INT32_MAX, true, true, false},
        {INT32_MAX, 1, false, false, false},
        {1, INT32_MAX, true, false, false},
        {46341, 46341, false, false, false},
        {100000, 100000, true, true, false},
        {8192, 8192, true, true, true},
        {INT32_MAX / 6, 1, false, true, false},
        {1, 1, false, false, true},
    };
    for (const LimitCase& c : cases) {
        std::string reason;
        const auto g = ComputeFrameGeometry(c.width, c.height, c.b444, c.dual, &reason);
        EXPECT_EQ(g.has_value(), c.accepted) << c.width << "x" << c.height;
        if (!c.accepted) {
            EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
        }
    }
    const auto largest = ComputeFrameGeometry(8192, 8192, true, true);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->bitmapBytes, 402653184);
    EXPECT_EQ(largest->frameBytes, 201326592);
}

// The display set up for 12x2 while the geometry is still that of 2x12: the same pixel count,
// other strides. Composing then draws nothing instead of reading past the frame.
TEST(ComposeGuard, DisplaySetUpForTheSizeTurnedOnItsSideDrawsNothing) {
    CMainFrameState mainFrame;
    CVidSeq seq;
    seq.m_pMainFrame = &mainFrame;
    seq.m_nReqWidth = 2;
    seq.m_nReqHeight = 12;
    seq.ApplyGeometry();
    seq.m_nWidth = 12;
    seq.m_nHeight = 2;
    seq.SetupDisplay();
    const std::vector<uint8_t> startup(seq.m_pDisplayBits.get(),
                                       seq.m_pDisplayBits.get() + seq.m_bih.biSizeImage);
    seq.Compose();
    EXPECT_EQ(std::memcmp(seq.m_pDisplayBits.get(), startup.data(), startup.size()), 0);

    seq.m_nReqWidth = 12;
    seq.m_nReqHeight = 2;
    seq.ApplyGeometry();
    std::memset(seq.m_pFrame.get(), 128, static_cast<size_t>(seq.m_nFrameBytes));
    seq.Compose();
    EXPECT_EQ(seq.m_pDisplayBits[0], 128);
}

} // namespace
