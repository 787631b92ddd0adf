#include "files/DropTarget.h"

#include <gtest/gtest.h>

namespace {

TEST(DropTarget, WideClientDividesAfterTheLeftPictureAndItsMargin) {
    const int t = DropThreshold(400, 352, true, 0);
    EXPECT_EQ(t, 357);
    EXPECT_TRUE(DropOpensDual(358, t));
    EXPECT_FALSE(DropOpensDual(357, t));
}

TEST(DropTarget, NarrowClient) {
    EXPECT_EQ(DropThreshold(300, 352, true, 0), 150); // dual scroll: the middle of the client
    EXPECT_EQ(DropThreshold(300, 352, false, 40), 352 - 40 + 5);
    EXPECT_EQ(DropThreshold(710, 704, false, 0), 704 - 0 + 5); // zoomed, just under P + 10
}

} // namespace
