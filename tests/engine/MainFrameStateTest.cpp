/*
 * Checks the delta scale and its derived shift over zero, negative and extreme scales, and the
 * caption of a freshly built CMainFrameState.
 */
#include "window/MainFrameState.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The position of the highest set bit; 0 for anything below 2.
TEST(MainFrameState, DeltaShiftOfScale) {
    const struct {
        int32_t scale, shift;
    } cases[] = {
        {1, 0}, {2, 1},   {3, 1},    {4, 2},         {7, 2},
        {8, 3}, {128, 7}, {255, 7},  {256, 8},       {4194304, 22},
        {0, 0}, {-1, 0},  {-128, 0}, {INT32_MIN, 0}, {INT32_MAX, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrameState::DeltaShiftOf(c.scale), c.shift) << c.scale;
}

TEST(MainFrameState, SetDeltaScaleKeepsTheShiftInStep) {
    CMainFrameState state;
    state.SetDeltaScale(100);
    EXPECT_EQ(state.m_nDeltaScale, 100);
    // 100 lies between 64 and 128, so its highest set bit is 6; setting 1 next shows that a stale
    // shift does not survive.
    EXPECT_EQ(state.m_nDeltaShift, 6);
    state.SetDeltaScale(1);
    EXPECT_EQ(state.m_nDeltaShift, 0);
}

TEST(MainFrameState, CaptionIsTheApplicationNameUntilAFileOpens) {
    EXPECT_EQ(CMainFrameState().m_strCaption, "ostrand");
}

} // namespace
