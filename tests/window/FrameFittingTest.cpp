#include "window/FrameFitting.h"

#include <gtest/gtest.h>

namespace {

const FrameMeasures kMeasures{8, 31, 22, 27, 23};

TEST(FrameFitting, ViewGetsTenPixelsMoreThanThePicture) {
    const OuterSize size = FitFrameSize(352, 288, kMeasures);
    EXPECT_EQ(size, (OuterSize{352 + 8 + 10, 288 + 31 + 22 + 27 + 23 + 10}));
}

// Zoom on for a single 176x144 picture: the doubled picture plus 15 across; off again: plus 10.
TEST(FrameFitting, ZoomToggleWidths) {
    EXPECT_EQ(FitFrameSize(352, 288, kMeasures, 15).width, 352 + 8 + 15);
    EXPECT_EQ(FitFrameSize(176, 144, kMeasures, 10).width, 176 + 8 + 10);
    EXPECT_EQ(FitFrameSize(352, 288, kMeasures, 15).height,
              FitFrameSize(352, 288, kMeasures).height);
}

} // namespace
