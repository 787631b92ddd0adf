#include "window/ScrollArithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct SizeCase {
    const char* name;
    int cx, cy, width, height, zoom, dual;
    bool dualScroll;
    ScrollBarsShown expected;
    ScrollRange h; // checked when the horizontal bar shows
    int hLargest;
    ScrollRange v; // checked when the vertical bar shows
    int vLargest;
};

// The view's size notifications for typical pictures; bars start hidden.
TEST(ScrollArithmetic, BarsRangesAndPages) {
    const SizeCase cases[] = {
        {"352x288 in 300x200",
         300,
         200,
         352,
         288,
         1,
         1,
         true,
         {true, true},
         {352, 298},
         55,
         {288, 196},
         93},
        {"dual scroll off",
         300,
         200,
         352,
         288,
         1,
         1,
         false,
         {true, true},
         {352, 296},
         57,
         {288, 196},
         93},
        {"zoomed in 600x400",
         600,
         400,
         352,
         288,
         2,
         1,
         false,
         {true, true},
         {704, 590},
         115,
         {576, 390},
         187},
        {"dual pair in 500x320",
         500,
         320,
         352,
         288,
         1,
         2,
         true,
         {true, false},
         {352, 248},
         105,
         {},
         0},
        {"fits with exactly 5 pixels",
         357,
         293,
         352,
         288,
         1,
         1,
         true,
         {false, false},
         {},
         0,
         {},
         0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int sW = HorizontalSlack(c.cx, c.width, c.zoom, c.dual);
        const int sH = VerticalSlack(c.cy, c.height, c.zoom);
        const ScrollBarsShown shown = DecideScrollBars({}, sW, sH, 16, 16);
        EXPECT_EQ(shown, c.expected);
        if (shown.horizontal) {
            const ScrollRange h =
                HorizontalScrollRange(c.cx, c.width, c.zoom, c.dual, c.dualScroll);
            EXPECT_EQ(h.maximum, c.h.maximum);
            EXPECT_EQ(h.page, c.h.page);
            EXPECT_EQ(LargestScrollPosition(h), c.hLargest);
        }
        if (shown.vertical) {
            const ScrollRange v = VerticalScrollRange(c.cy, c.height, c.zoom);
            EXPECT_EQ(v.maximum, c.v.maximum);
            EXPECT_EQ(v.page, c.v.page);
            EXPECT_EQ(LargestScrollPosition(v), c.vLargest);
        }
    }
}

TEST(ScrollArithmetic, SlackOfTheSpecimenSizes) {
    EXPECT_EQ(HorizontalSlack(300, 352, 1, 1), -57);
    EXPECT_EQ(VerticalSlack(200, 288, 1), -93);
    EXPECT_EQ(VerticalSlack(320, 288, 1), 27);
    EXPECT_EQ(HorizontalSlack(350, 352, 1, 1), -7);
    EXPECT_EQ(VerticalSlack(285, 288, 1), -8);
}

// Both bars shown, each overflowing by less than a bar's thickness: both go together.
TEST(ScrollArithmetic, BothBarsGoAtOnce) {
    const ScrollBarsShown both{true, true};
    EXPECT_EQ(DecideScrollBars(both, -7, -8, 16, 16), (ScrollBarsShown{false, false}));
    // Bars thinner than the overflow: the picture still does not fit.
    EXPECT_EQ(DecideScrollBars(both, -7, -8, 7, 16), (ScrollBarsShown{true, true}));
    EXPECT_EQ(DecideScrollBars(both, -7, -8, 16, 8), (ScrollBarsShown{true, true}));
    // Only one bar shown: each direction decides for itself.
    EXPECT_EQ(DecideScrollBars({true, false}, -7, -8, 16, 16), (ScrollBarsShown{true, true}));
    EXPECT_EQ(DecideScrollBars(both, 0, -8, 16, 16), (ScrollBarsShown{false, true}));
}

struct CodeCase {
    const char* name;
    int code, position, thumb, expected;
};

// A horizontal bar of maximum 352 and page 298: positions 0 to 55.
TEST(ScrollArithmetic, ScrollCodesAtTheLimits) {
    const ScrollRange range{352, 298};
    const CodeCase cases[] = {
        {"line left", SB_LINELEFT, 10, 0, 9},
        {"line left at 0", SB_LINELEFT, 0, 0, 0},
        {"line right", SB_LINERIGHT, 10, 0, 11},
        {"line right at the end", SB_LINERIGHT, 55, 0, 55},
        {"page left below a page", SB_PAGELEFT, 40, 0, 0},
        {"page right to the end", SB_PAGERIGHT, 10, 0, 55},
        {"page right at the end", SB_PAGERIGHT, 55, 0, 55},
        {"thumb track", SB_THUMBTRACK, 3, 41, 41},
        {"thumb position beyond the end", SB_THUMBPOSITION, 3, 99, 55},
        {"left", SB_LEFT, 30, 0, 0},
        {"right", SB_RIGHT, 0, 0, 55},
        {"end scroll", SB_ENDSCROLL, 17, 0, 17},
        {"unknown code", 42, 17, 0, 17},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(ScrollPositionAfter(c.code, c.position, range, c.thumb), c.expected) << c.name;
}

TEST(ScrollArithmetic, PageLargerThanTheRangeAllowsOnlyZero) {
    EXPECT_EQ(LargestScrollPosition({100, 500}), 0);
    EXPECT_EQ(LargestScrollPosition({100, -20}), 100);
    EXPECT_EQ(ScrollPositionAfter(SB_PAGERIGHT, 0, {100, 500}, 0), 0);
}

// The wheel: a notch away from the user scrolls up by kWheelPixelsPerNotch; fractions of a notch
// add up across turns, and turning back starts from what is left.
TEST(ScrollArithmetic, WheelNotchesAndFractions) {
    int remainder = 0;
    EXPECT_EQ(WheelScrollPixels(120, &remainder), -kWheelPixelsPerNotch);
    EXPECT_EQ(WheelScrollPixels(-240, &remainder), 2 * kWheelPixelsPerNotch);
    EXPECT_EQ(remainder, 0);

    // A fine wheel: 1/8 notch turns. 15 * 48 / 120 = 6 pixels each, with nothing lost.
    int total = 0;
    for (int i = 0; i < 8; ++i)
        total += WheelScrollPixels(-15, &remainder);
    EXPECT_EQ(total, kWheelPixelsPerNotch);
    EXPECT_EQ(remainder, 0);

    // Turns too small for a pixel still count once they add up.
    total = 0;
    for (int i = 0; i < 5; ++i)
        total += WheelScrollPixels(-1, &remainder);
    EXPECT_EQ(total, 2);
    total += WheelScrollPixels(5, &remainder);
    EXPECT_EQ(total, 0);

    // No overflow from a huge delta.
    remainder = 0;
    EXPECT_EQ(WheelScrollPixels(INT32_MIN, &remainder), 858993459); // 2^31 * 48 / 120
}

} // namespace
