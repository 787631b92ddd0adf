// Which part of the bitmap the pane shows, for the sizes where the rules meet.
#include "window/PaintBlocks.h"

#include <gtest/gtest.h>

namespace {

// Checks ComputePaintBlocks against a table of client sizes, zoom and scroll settings, then
// against a picture of huge dimensions. Single and Dual build the inputs, and one loop compares
// the block count first, then as many blocks as the row expects. A block is written as its place
// and size in the window, then the origin and size of the bitmap part shown there.
struct Case {
    const char* name;
    PaintInput in;
    int count;
    PaintBlock first, second;
};

PaintInput Single(int cw, int ch, BOOL zoom = FALSE, int sx = 0, int sy = 0) {
    PaintInput in;
    in.clientWidth = cw;
    in.clientHeight = ch;
    in.width = 352;
    in.height = 288;
    in.zoom = zoom;
    in.dualScroll = TRUE; // the default, which only matters with a dual pair
    in.scrollX = sx;
    in.scrollY = sy;
    return in;
}

// The width stays that of one picture: the pair lies side by side in the bitmap, so the second
// starts at source column 352.
PaintInput Dual(int cw, int ch, BOOL dualScroll) {
    PaintInput in = Single(cw, ch);
    in.dual = TRUE;
    in.dualScroll = dualScroll;
    return in;
}

TEST(PaintBlocks, EdgeCases) {
    // Unzoomed, a client width of 300 loses only the leading 5 and shows 295 columns; zoomed, it
    // shows (300 - 10) / 2 = 145. Dual scroll halves 395 to 197, putting the second block at 5 +
    // 197 = 202.
    const Case cases[] = {
        {"whole picture fits", Single(400, 320), 1, {5, 5, 352, 288, 0, 0, 352, 288}, {}},
        {"exactly fits with both margins",
         Single(362, 298),
         1,
         {5, 5, 352, 288, 0, 0, 352, 288},
         {}},
        // Short of the margins, the visible width is still clipped to the bitmap.
        {"one pixel short", Single(361, 297), 1, {5, 5, 352, 288, 0, 0, 352, 288}, {}},
        {"clipped to the client area", Single(300, 200), 1, {5, 5, 295, 195, 0, 0, 295, 195}, {}},
        {"scrolled to the last column and row",
         Single(300, 200, FALSE, 57, 93),
         1,
         {5, 5, 295, 195, 57, 93, 295, 195},
         {}},
        {"scrolled past the right edge",
         Single(300, 200, FALSE, 60, 0),
         1,
         {5, 5, 292, 195, 60, 0, 292, 195},
         {}},
        {"zoomed and clipped", Single(300, 200, TRUE), 1, {5, 5, 290, 190, 0, 0, 145, 95}, {}},
        {"zoomed and fitting", Single(720, 590, TRUE), 1, {5, 5, 704, 576, 0, 0, 352, 288}, {}},
        {"dual scroll halves",
         Dual(400, 320, TRUE),
         2,
         {5, 5, 197, 288, 0, 0, 197, 288},
         {202, 5, 197, 288, 352, 0, 197, 288}},
        {"dual without dual scroll",
         Dual(400, 320, FALSE),
         1,
         {5, 5, 395, 288, 0, 0, 395, 288},
         {}},
        {"dual, both fit", Dual(720, 320, FALSE), 1, {5, 5, 704, 288, 0, 0, 704, 288}, {}},
        {"client width of 5 shows nothing", Single(5, 320), 0, {}, {}},
        {"zoomed client width of 11 shows nothing", Single(11, 320, TRUE), 0, {}, {}},
        {"zoomed client width of 12 shows one column",
         Single(12, 320, TRUE),
         1,
         {5, 5, 2, 310, 0, 0, 1, 155},
         {}},
        {"client height of 5 shows nothing", Single(400, 5), 0, {}, {}},
        {"scrolled beyond the bitmap", Single(300, 200, FALSE, 400, 0), 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaintBlocks blocks = ComputePaintBlocks(c.in);
        // A wrong count ends the whole test, so later rows do not run; a block mismatch lets them
        // go on.
        ASSERT_EQ(blocks.count, c.count);
        if (c.count >= 1) {
            EXPECT_EQ(blocks.block[0], c.first);
        }
        if (c.count == 2) {
            EXPECT_EQ(blocks.block[1], c.second);
        }
    }
}

// Sizes near the 32-bit limit do not overflow the comparisons.
TEST(PaintBlocks, HugePicturesAreClippedWithoutOverflow) {
    PaintInput in = Single(400, 320, TRUE);
    // Doubling this for the zoom or the pair exceeds a 32-bit int.
    in.width = 0x7FFFFFFF;
    in.height = 0x7FFFFFFF;
    in.dual = TRUE;
    in.dualScroll = FALSE;
    const PaintBlocks blocks = ComputePaintBlocks(in);
    ASSERT_EQ(blocks.count, 1);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(blocks.block[0], (PaintBlock{5, 5, 390, 310, 0, 0, 195, 155}));
}

} // namespace
