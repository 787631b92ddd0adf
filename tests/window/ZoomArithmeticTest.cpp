// The zoom steps beside the 2x Zoom: lengths, fitting, scroll ranges, what the pane paints, the
// mapping between the pane and the frames' samples, and zooming around a point.
#include "window/PaintBlocks.h"
#include "window/ScrollArithmetic.h"
#include "window/ZoomSteps.h"

#include <gtest/gtest.h>

namespace {

constexpr ZoomScale kQuarter{1, 4}, kHalf{1, 2}, kTwice{2, 1}, kEight{8, 1}, kSixtyFour{64, 1};

TEST(ZoomSteps, StepUpAndDownAndStopAtTheEnds) {
    EXPECT_EQ(ZoomStepFrom(kActualPixels, 1), kTwice);
    EXPECT_EQ(ZoomStepFrom(kActualPixels, -1), kHalf);
    EXPECT_EQ(ZoomStepFrom(kActualPixels, -2), kQuarter);
    EXPECT_EQ(ZoomStepFrom(kHalf, -5), kQuarter);
    EXPECT_EQ(ZoomStepFrom(kTwice, 2), kEight);
    EXPECT_EQ(ZoomStepFrom(kEight, 100), kSixtyFour);
    EXPECT_EQ(ZoomStepFrom(ZoomScale{3, 1}, 1), kTwice); // not a step: counted from 1:1
    // Every step, up from the smallest, is twice the one before.
    ZoomScale s = kZoomSteps.front();
    for (size_t i = 1; i < kZoomSteps.size(); ++i) {
        const ZoomScale next = ZoomStepFrom(s, 1);
        EXPECT_EQ(ScreenLength(64 * 4, next), 2 * ScreenLength(64 * 4, s));
        s = next;
    }
}

TEST(ZoomSteps, LengthsAndOffsets) {
    struct Case {
        ZoomScale s;
        int64_t picture, screen, covering, position, offset;
    };
    const Case cases[] = {
        // picture length -> screen length; screen 100 covers; position 41 -> offset
        {kActualPixels, 352, 352, 100, 41, 41},
        {kTwice, 352, 704, 50, 41, 20},
        {kEight, 352, 2816, 13, 41, 5}, // a partly shown pixel counts
        {kSixtyFour, 1, 64, 2, 130, 2},
        {kHalf, 351, 176, 200, 41, 82}, // a block cut short still shows
        {kQuarter, 1, 1, 400, 41, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s.in * 100 + c.s.out);
        EXPECT_EQ(ScreenLength(c.picture, c.s), c.screen);
        EXPECT_EQ(PictureLengthCovering(100, c.s), c.covering);
        EXPECT_EQ(PictureOffsetOf(c.position, c.s), c.offset);
        EXPECT_EQ(PictureOffsetOf(ScrollPositionOf(c.offset, c.s), c.s),
                  c.offset - c.offset % c.s.out);
    }
}

TEST(ZoomSteps, FitIsTheLargestStepAtWhichTheWholePictureFits) {
    struct Case {
        const char* name;
        int64_t cw, ch, w, h;
        int dual;
        ZoomScale fit;
    };
    const Case cases[] = {
        {"QCIF in a large window", 1910, 1000, 176, 144, 1, ZoomScale{4, 1}},
        {"exactly the margins", 362, 298, 352, 288, 1, kActualPixels},
        {"one pixel short", 361, 298, 352, 288, 1, kHalf},
        {"a 1080p pair on a 1920 screen", 1900, 1000, 1920, 1080, 2, kQuarter},
        {"4K on a 1080p screen", 1910, 1000, 3840, 2160, 1, kQuarter},
        {"1080p in 1920x1080", 1920, 1000, 1920, 1080, 1, kHalf},
        {"nothing fits", 100, 100, 3840, 2160, 1, kQuarter},
        {"1x1 goes to the largest step", 1000, 1000, 1, 1, 1, kSixtyFour},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitZoomStep(c.cw, c.ch, c.w, c.h, c.dual), c.fit) << c.name;
}

TEST(ZoomSteps, ScrollArithmeticKeepsTheDescribedFiguresAndExtendsToEveryStep) {
    // 1:1 and 2x as they always were.
    EXPECT_EQ(HorizontalSlack(300, 352, kActualPixels, 1), HorizontalSlack(300, 352, 1, 1));
    EXPECT_EQ(HorizontalSlack(600, 352, kTwice, 2), HorizontalSlack(600, 352, 2, 2));
    const ScrollRange zoomed = HorizontalScrollRange(600, 352, kTwice, 1, false);
    EXPECT_EQ(zoomed.maximum, 704);
    EXPECT_EQ(zoomed.page, 590);
    // 8x: the displayed length with the 2x page; dual scroll covers one picture.
    EXPECT_EQ(HorizontalScrollRange(600, 352, kEight, 1, false).maximum, 2816);
    EXPECT_EQ(HorizontalScrollRange(600, 352, kEight, 1, false).page, 590);
    EXPECT_EQ(HorizontalScrollRange(600, 352, kEight, 2, true).maximum, 2816);
    EXPECT_EQ(HorizontalScrollRange(600, 352, kEight, 2, true).page, 296);
    EXPECT_EQ(VerticalScrollRange(400, 288, kEight).maximum, 2304);
    // Reduced: half the picture, a cut-short block counted.
    EXPECT_EQ(HorizontalSlack(200, 351, kHalf, 1), 200 - 176 - 5);
    EXPECT_EQ(VerticalScrollRange(100, 287, kHalf).maximum, 144);
    // Sizes that overflow 32 bits at 64x are held, not wrapped.
    EXPECT_EQ(HorizontalScrollRange(600, 100000000, kSixtyFour, 1, false).maximum, INT32_MAX);
}

PaintInput Pane(int cw, int ch, ZoomScale s, int sx = 0, int sy = 0) {
    PaintInput in;
    in.clientWidth = cw;
    in.clientHeight = ch;
    in.width = 352;
    in.height = 288;
    in.dualScroll = TRUE;
    in.scale = s;
    in.scrollX = sx;
    in.scrollY = sy;
    return in;
}

TEST(ZoomPaint, OnlyTheVisibleSourceRectangleIsExpanded) {
    struct Case {
        const char* name;
        PaintInput in;
        int count;
        PaintBlock first, second;
    };
    PaintInput dual = Pane(400, 320, kEight, 10, 20);
    dual.dual = TRUE;
    PaintInput dualWide = dual;
    dualWide.dualScroll = FALSE;
    PaintInput bordered = Pane(300, 200, kEight);
    bordered.clientLeft = bordered.clientTop = 2; // inside a border of 2: the client ends at 302
    PaintInput zoomWins = Pane(300, 200, kEight);
    zoomWins.zoom = TRUE; // the 2x Zoom takes precedence over a step
    const Case cases[] = {
        // (300 - 5) / 8 = 36.9: 37 columns, the last one partly shown; 195 / 8: 25 rows.
        {"8x", Pane(300, 200, kEight), 1, {5, 5, 296, 200, 0, 0, 37, 25}, {}},
        {"8x inside a border", bordered, 1, {5, 5, 304, 200, 0, 0, 38, 25}, {}},
        {"8x scrolled", Pane(300, 200, kEight, 100, 50), 1, {5, 5, 296, 200, 100, 50, 37, 25}, {}},
        {"8x at the last column",
         Pane(300, 200, kEight, 340, 280),
         1,
         {5, 5, 96, 64, 340, 280, 12, 8},
         {}},
        {"64x", Pane(300, 200, kSixtyFour, 7, 9), 1, {5, 5, 320, 256, 7, 9, 5, 4}, {}},
        {"1/2 fitting", Pane(400, 320, kHalf), 1, {5, 5, 176, 144, 0, 0, 352, 288}, {}},
        {"1/2 clipped", Pane(100, 80, kHalf), 1, {5, 5, 95, 75, 0, 0, 190, 150}, {}},
        {"1/4 fitting", Pane(400, 320, kQuarter), 1, {5, 5, 88, 72, 0, 0, 352, 288}, {}},
        // Dual scroll: 395 / 8 = 49.4, 50 columns, 25 a half.
        {"8x dual scroll",
         dual,
         2,
         {5, 5, 200, 320, 10, 20, 25, 40},
         {205, 5, 200, 320, 362, 20, 25, 40}},
        {"8x dual, one picture twice as wide", dualWide, 1, {5, 5, 400, 320, 10, 20, 50, 40}, {}},
        {"the 2x Zoom wins", zoomWins, 1, {5, 5, 290, 190, 0, 0, 145, 95}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaintBlocks b = ComputePaintBlocks(c.in);
        ASSERT_EQ(b.count, c.count);
        EXPECT_EQ(b.block[0], c.first);
        if (c.count == 2) {
            EXPECT_EQ(b.block[1], c.second);
        }
        // Never more is expanded than the client area holds, a partly shown pixel aside.
        const ZoomScale s = ScaleOf(c.in);
        for (int i = 0; i < b.count; ++i)
            EXPECT_LE(b.block[size_t(i)].dxDst, c.in.clientLeft + c.in.clientWidth - 5 + s.in);
    }
}

TEST(ZoomMapping, PointsAndSamplesMapBothWaysAtEveryStep) {
    for (const ZoomScale s : kZoomSteps) {
        for (const bool dual : {false, true}) {
            PaintInput in = Pane(700, 500, s, s.in >= 8 ? 3 : 0, s.in >= 8 ? 2 : 0);
            in.dual = dual ? TRUE : FALSE;
            SCOPED_TRACE(testing::Message() << s.in << "/" << s.out << (dual ? " dual" : ""));
            // Each sample drawn maps to its square, and every point of the square back to it.
            int checked = 0;
            for (int y = 0; y < in.height; y += 7) {
                for (int x = 0; x < in.width; x += 5) {
                    for (const bool right : {false, true}) {
                        if (right && !dual) continue;
                        const FramePoint p{right, x, y};
                        const std::optional<ViewRect> r = ViewRectOf(in, p);
                        if (!r) continue;
                        ++checked;
                        const std::optional<FramePoint> back = FramePointAt(in, r->x, r->y);
                        ASSERT_TRUE(back.has_value());
                        const std::optional<FramePoint> corner =
                            FramePointAt(in, r->x + r->width - 1, r->y + r->height - 1);
                        if (s.out == 1) {
                            EXPECT_EQ(*back, p);
                            if (corner) {
                                EXPECT_EQ(*corner, p);
                            }
                        } else {
                            // Reduced, the screen pixel shows the top-left sample of its block.
                            EXPECT_EQ(back->x, x - (x - in.scrollX) % s.out);
                            EXPECT_EQ(back->right, right);
                        }
                    }
                }
            }
            EXPECT_GT(checked, 0);
        }
    }
    // The margin and the room beside the picture map to nothing.
    const PaintInput in = Pane(800, 600, kTwice);
    EXPECT_FALSE(FramePointAt(in, 4, 10).has_value());
    EXPECT_FALSE(FramePointAt(in, 5 + 704, 10).has_value());
    EXPECT_EQ(FramePointAt(in, 5, 5), (FramePoint{false, 0, 0}));
    EXPECT_EQ(FramePointAt(in, 5 + 703, 5 + 575), (FramePoint{false, 351, 287}));
    EXPECT_FALSE(ViewRectOf(Pane(300, 200, kEight, 100, 50), FramePoint{false, 99, 60}));
}

TEST(ZoomMapping, ZoomingKeepsTheSampleUnderThePoint) {
    // One picture; a pair scrolled together, the point over its left and over its right picture
    // (whose start moves with the zoom); a pair scrolled as one. The new zoom's bars may take
    // room from the client area.
    struct Case {
        const char* name;
        BOOL dual, dualScroll;
        int px, barsAfter;
    };
    const Case cases[] = {
        {"single", FALSE, FALSE, 333, 0},
        {"pair, left picture", TRUE, TRUE, 160, 0},
        {"pair, right picture", TRUE, TRUE, 480, 0},
        {"pair, right picture, a bar shown after", TRUE, TRUE, 480, 17},
        {"pair scrolled as one, right picture", TRUE, FALSE, 480, 17},
    };
    for (const Case& c : cases) {
        for (size_t from = 0; from < kZoomSteps.size(); ++from) {
            for (size_t to = 0; to < kZoomSteps.size(); ++to) {
                const ZoomScale a = kZoomSteps[from], b = kZoomSteps[to];
                SCOPED_TRACE(testing::Message() << c.name << ", " << a.in << "/" << a.out << " -> "
                                                << b.in << "/" << b.out);
                PaintInput before = Pane(640, 480, a);
                before.width = 12000; // large enough to scroll at every step
                before.height = 9000;
                before.dual = c.dual;
                before.dualScroll = c.dualScroll;
                before.scrollX = 3000;
                before.scrollY = 2000;
                const int px = c.px, py = 222;
                const std::optional<FramePoint> under = FramePointAt(before, px, py);
                ASSERT_TRUE(under.has_value());
                PaintInput after = before;
                after.scale = b;
                after.clientWidth -= c.barsAfter;
                after.clientHeight -= c.barsAfter;
                after.scrollX = after.scrollY = 77; // not read
                const ScrollOffsets o = OffsetsZoomedAround(before, after, px, py);
                after.scrollX = int32_t(o.x);
                after.scrollY = int32_t(o.y);
                const std::optional<FramePoint> now = FramePointAt(after, px, py);
                ASSERT_TRUE(now.has_value());
                EXPECT_EQ(now->right, under->right);
                if (b.out == 1) {
                    EXPECT_EQ(*now, *under);
                } else {
                    // Reduced, the screen pixel shows a sample of the same block.
                    EXPECT_LT(std::abs(now->x - under->x), b.out);
                    EXPECT_LT(std::abs(now->y - under->y), b.out);
                }
            }
        }
    }
    // Near the top-left corner the offsets stop at 0.
    PaintInput actual = Pane(640, 480, kActualPixels);
    const ScrollOffsets o = OffsetsZoomedAround(Pane(640, 480, kEight, 1, 1), actual, 300, 300);
    EXPECT_EQ(o, (ScrollOffsets{0, 0}));
}

} // namespace
