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

// Before the window is shown the window manager's decorations are unknown: the frame is its own
// client, the view spans it, and the new-document sum would leave the view only the picture.
TEST(NewDocumentFitSize, LeavesTheViewTenPixelsMoreWhereTheSumDoesNot) {
    FrameMeasures m;
    m.frame = CRect{0, 0, 370, 392};
    m.viewWindow = CRect{0, 70, 370, 70 + 290};
    m.viewClient = CRect{0, 0, 366, 286};
    ASSERT_EQ(NewDocumentFrameSize(m, 176, 144, FALSE).cx, 176 + 4);
    // Across, the view's client area gets the picture plus 10; down, the sum already gives more.
    EXPECT_EQ(NewDocumentFitSize(m, 176, 144, FALSE),
              (CSize{370 + (176 + 10 - 366), 144 + (392 - 286) + (392 - 290) + 8}));
    EXPECT_EQ(NewDocumentFitSize(m, 176, 144, TRUE).cx, 370 + (352 + 10 - 366));

    // With wide decorations known the sum leaves more room and stands.
    FrameMeasures decorated;
    decorated.frame = CRect{0, 0, 384, 420};
    decorated.viewWindow = CRect{8, 80, 8 + 368, 80 + 300};
    decorated.viewClient = CRect{0, 0, 364, 296};
    EXPECT_EQ(NewDocumentFitSize(decorated, 352, 288, FALSE),
              NewDocumentFrameSize(decorated, 352, 288, FALSE));
}

TEST(FrameSizeForViewRoom, CarriesOverWhatLiesAroundTheView) {
    EXPECT_EQ(FrameSizeForViewRoom({370, 392}, {358, 286}, 352, 288), (CSize{374, 404}));
    EXPECT_EQ(FrameSizeForViewRoom({900, 900}, {800, 700}, 352, 288), (CSize{462, 498}));
    EXPECT_EQ(FrameSizeForViewRoom({370, 392}, {358, 286}, int64_t{1} << 40, 1).cx, INT32_MAX);
}

// Once shown the frame only grows, in the direction that lacks room.
TEST(GrowFrameForViewRoom, GrowsOnlyWhereRoomIsShort) {
    EXPECT_EQ(GrowFrameForViewRoom({190, 400}, {182, 300}, 176, 144), (CSize{194, 400}));
    EXPECT_EQ(GrowFrameForViewRoom({400, 200}, {390, 150}, 176, 144), (CSize{400, 204}));
    EXPECT_EQ(GrowFrameForViewRoom({400, 400}, {390, 300}, 176, 144), (CSize{400, 400}));
}

// A frame never narrower than its bars need: a narrower picture's fit is widened to that
// minimum (decorations added), a wider one keeps the described figures; heights never change.
TEST(MinimumWidth, WidensOnlyFitsNarrowerThanTheBars) {
    EXPECT_EQ(MinimumClientWidth(320, 346), 346);
    EXPECT_EQ(MinimumClientWidth(400, 346), 400);
    EXPECT_EQ(MinimumClientWidth(-1, 0), 0);

    FrameMeasures m = Measures();
    m.frameClient = CRect{104, 70, 104 + 362, 70 + 368}; // decorations 8 across
    const CSize viewClient{358, 286};
    m.minimumClientWidth = 0;
    const CSize narrow = FitFrameWithRoom(m, viewClient, 176, 144);
    const CSize wide = FitFrameWithRoom(m, viewClient, 704, 576);
    const CSize fresh = NewDocumentFitSize(m, 176, 144, FALSE);

    m.minimumClientWidth = 346;
    EXPECT_EQ(FitFrameWithRoom(m, viewClient, 176, 144), (CSize{346 + 8, narrow.cy}));
    EXPECT_EQ(FitFrameWithRoom(m, viewClient, 704, 576), wide);
    EXPECT_EQ(NewDocumentFitSize(m, 176, 144, FALSE), (CSize{346 + 8, fresh.cy}));
    // Zoomed the picture is wider than the bars: the described figure stands.
    m.minimumClientWidth = 0;
    const CSize zoomed = NewDocumentFitSize(m, 176, 144, TRUE);
    m.minimumClientWidth = 346;
    EXPECT_EQ(NewDocumentFitSize(m, 176, 144, TRUE), zoomed);
}

} // namespace
