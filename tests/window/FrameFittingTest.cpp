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

// The view's sunken border lies inside the 10 pixels the fit gives the view's window: where that
// would leave the client area less than picture + 10 the frame grows by the border.
TEST(FrameFitting, ClientAreaKeepsTenPixelsMore) {
    const FrameMeasures m = Measures();
    // The view's window is 370 x 324 between the bars; its client area is 2 pixels in all round.
    const CSize client{366, 320};
    // Zoomed 176x144: across, the 15 pixels already leave the client 11 more; down, 4 more.
    const CSize fit = FitFrameSize(m, 352, 288, 15);
    const CSize roomy = FitFrameWithRoom(m, client, 352, 288, 15);
    EXPECT_EQ(roomy.cx, fit.cx);
    EXPECT_EQ(roomy.cy, m.frame.Height() + (288 + 10 - client.cy));
    EXPECT_EQ(roomy.cy, fit.cy + 4);
    // Unzoomed, 4 more in each direction.
    EXPECT_EQ(FitFrameWithRoom(m, client, 352, 288),
              (CSize{FitFrameSize(m, 352, 288).cx + 4, FitFrameSize(m, 352, 288).cy + 4}));
}

} // namespace
