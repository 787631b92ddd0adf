#include "window/WindowFit.h"

#include <gtest/gtest.h>

namespace {

FrameMeasures Measures() {
    FrameMeasures m;
    m.frame = CRect{100, 50, 100 + 370, 50 + 392};
    m.viewWindow = CRect{104, 120, 104 + 362, 120 + 290};
    m.viewClient = CRect{0, 0, 358, 286};
    return m;
}

// The frame's outer size enters twice: once against the view's client area, once against the
// view's window; 8 more rows in height only.
TEST(NewDocumentFrameSize, CountsTheFrameTwice) {
    const FrameMeasures m = Measures();
    EXPECT_EQ(NewDocumentFrameSize(m, 352, 288, FALSE),
              (CSize{352 + (370 - 358) + (370 - 362), 288 + (392 - 286) + (392 - 290) + 8}));
    EXPECT_EQ(NewDocumentFrameSize(m, 352, 288, TRUE),
              (CSize{704 + (370 - 358) + (370 - 362), 576 + (392 - 286) + (392 - 290) + 8}));
}

TEST(NewDocumentFrameSize, LimitedToThe32BitRange) {
    const CSize size = NewDocumentFrameSize(Measures(), 0x7FFFFFFF, 0x7FFFFFFF, TRUE);
    EXPECT_EQ(size.cx, 0x7FFFFFFF);
    EXPECT_EQ(size.cy, 0x7FFFFFFF);
}

} // namespace
