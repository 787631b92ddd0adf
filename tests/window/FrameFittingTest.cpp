#include "window/WindowFit.h"

#include <gtest/gtest.h>

namespace {

// A frame with 4-pixel borders and a 23-pixel caption around a client that holds the bars.
FrameMeasures Measures() {
    FrameMeasures m;
    m.frame = {100, 100, 478, 527};
    m.frameClient = {104, 127, 474, 523};
    m.menuBarHeight = 22;
    m.toolBarHeight = 27;
    m.statusBarHeight = 23;
    return m;
}

TEST(FrameFitting, ViewGetsTenPixelsMoreThanThePicture) {
    EXPECT_EQ(FitFrameSize(Measures(), 352, 288),
              (CSize{352 + 8 + 10, 288 + 31 + 22 + 27 + 23 + 10}));
}

// Zoom on for a single 176x144 picture: the doubled picture plus 15 across; off again: plus 10.
TEST(FrameFitting, ZoomToggleWidths) {
    EXPECT_EQ(FitFrameSize(Measures(), 352, 288, 15).cx, 352 + 8 + 15);
    EXPECT_EQ(FitFrameSize(Measures(), 176, 144, 10).cx, 176 + 8 + 10);
    EXPECT_EQ(FitFrameSize(Measures(), 352, 288, 15).cy, FitFrameSize(Measures(), 352, 288).cy);
}

TEST(FrameFitting, HugePicturesAreLimitedTo32Bits) {
    EXPECT_EQ(FitFrameSize(Measures(), int64_t{1} << 40, 100).cx, INT32_MAX);
}

} // namespace
