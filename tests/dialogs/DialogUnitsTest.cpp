#include "platform/DialogUnits.h"

#include <gtest/gtest.h>

namespace {

TEST(MulDivRound, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(MulDivRound(3, 1, 2), 2);
    EXPECT_EQ(MulDivRound(-3, 1, 2), -2);
    EXPECT_EQ(MulDivRound(3, -1, 2), -2);
    EXPECT_EQ(MulDivRound(5, 1, 4), 1);
    EXPECT_EQ(MulDivRound(7, 1, 4), 2);
}

TEST(MulDivRound, ProductBeyond32BitsAndZeroDivisor) {
    EXPECT_EQ(MulDivRound(70000, 70000, 70000), 70000);
    EXPECT_EQ(MulDivRound(12, 34, 0), 0);
}

TEST(BaseUnitsFromMetrics, AverageOfTheAlphabetRounded) {
    // 52 letters of 6 pixels; then 6.5 pixels on average, which rounds up.
    EXPECT_EQ(BaseUnitsFromMetrics(312, 13).cx, 6);
    EXPECT_EQ(BaseUnitsFromMetrics(338, 13).cx, 7);
    EXPECT_EQ(BaseUnitsFromMetrics(338, 13).cy, 13);
}

TEST(MapDialogRect, QuarterCharacterAcrossEighthDown) {
    struct Case {
        DialogBaseUnits base;
        DialogRect du;
        DialogRect pixels;
    };
    const Case cases[] = {
        // The classic 8-point dialog font: 6 by 13 pixels.
        {{6, 13}, {129, 7, 50, 14}, {194, 11, 75, 23}},
        {{6, 13}, {186, 50, 186, 50}, {279, 81, 279, 81}},
        // A typical Linux desktop font: 8 by 17 pixels.
        {{8, 17}, {129, 7, 50, 14}, {258, 15, 100, 30}},
        {{8, 17}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DialogRect r = MapDialogRect(c.du, c.base);
        EXPECT_EQ(r.x, c.pixels.x);
        EXPECT_EQ(r.y, c.pixels.y);
        EXPECT_EQ(r.cx, c.pixels.cx);
        EXPECT_EQ(r.cy, c.pixels.cy);
    }
}

TEST(WidenToFit, RaisesEachUnitOnlyAsFarAsTheTextNeeds) {
    const DialogBaseUnits base{7, 14};
    // 74 units across are 130 pixels at 7, 148 at 8 and 167 at 9.
    const struct {
        int textWidth, textHeight;
        DialogBaseUnits fitted;
    } cases[] = {
        {100, 14, {7, 14}},
        {130, 14, {7, 14}},
        {131, 14, {8, 14}},
        {150, 14, {9, 14}},
        // 8 units down hold one line of 14 pixels; two need 28.
        {100, 28, {7, 28}},
    };
    for (const auto& c : cases) {
        const DialogBaseUnits fitted = WidenToFit(base, {14, 21, 74, 8}, c.textWidth, c.textHeight);
        EXPECT_EQ(fitted.cx, c.fitted.cx) << c.textWidth;
        EXPECT_EQ(fitted.cy, c.fitted.cy) << c.textHeight;
    }
    EXPECT_EQ(WidenToFit(base, {0, 0, 0, 0}, 500, 500).cx, 7);
}

} // namespace
