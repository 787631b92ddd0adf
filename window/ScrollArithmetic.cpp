/*
 * Works out how far a picture overflows its window, which scroll bars that calls for, their
 * ranges, and where a scroll command or wheel turn leads. The overloads taking a whole zoom wrap
 * it as a ratio over 1 and forward to the ZoomScale ones. Nothing is stored here: the caller
 * passes in the current bars, position and wheel remainder each time.
 */
#include "window/ScrollArithmetic.h"

#include <algorithm>
#include <cstdint>

namespace {

// Saturates at the int limits, so a huge zoomed length stays huge instead of wrapping to the other
// sign.
int Limit(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

int HorizontalSlack(int clientWidth, int width, int zoom, int dual) {
    return HorizontalSlack(clientWidth, width, ZoomScale{zoom, 1}, dual);
}

int VerticalSlack(int clientHeight, int height, int zoom) {
    return VerticalSlack(clientHeight, height, ZoomScale{zoom, 1});
}

// Negative when the pictures don't fit. Two pictures of 300 screen pixels each in a client 640
// wide leave 640 - 600 - 5 = 35.
int HorizontalSlack(int clientWidth, int width, ZoomScale scale, int dual) {
    return Limit(int64_t{clientWidth} - dual * ScreenLength(width, scale) - 5);
}

int VerticalSlack(int clientHeight, int height, ZoomScale scale) {
    return Limit(int64_t{clientHeight} - ScreenLength(height, scale) - 5);
}

ScrollBarsShown DecideScrollBars(ScrollBarsShown now, int slackW, int slackH, int verticalBarWidth,
                                 int horizontalBarHeight) {
    // Two visible bars can be the only reason both directions fall short. With bars 17 thick and
    // slacks of -10 and -5, hiding both frees enough each way, so both go; were they not both
    // showing, the same slacks would ask for both.
    const bool bothJustOver =
        -verticalBarWidth < slackW && slackW < 0 && -horizontalBarHeight < slackH && slackH < 0;
    if (now.horizontal && now.vertical && bothJustOver) return {false, false};
    return {slackW < 0, slackH < 0};
}

ScrollRange HorizontalScrollRange(int clientWidth, int width, int zoom, int dual, bool dualScroll) {
    return HorizontalScrollRange(clientWidth, width, ZoomScale{zoom, 1}, dual, dualScroll);
}

ScrollRange VerticalScrollRange(int clientHeight, int height, int zoom) {
    return VerticalScrollRange(clientHeight, height, ZoomScale{zoom, 1});
}

ScrollRange HorizontalScrollRange(int clientWidth, int width, ZoomScale scale, int dual,
                                  bool dualScroll) {
    const bool zoomed = scale != kActualPixels;
    const int64_t shown = ScreenLength(width, scale);
    // Here the range spans one picture and the page is one side's share of the client, so dual
    // must not be zero. A zoomed pair in a width of 805 gets a page of 402 - 4 = 398.
    if (dualScroll) return {Limit(shown), clientWidth / dual - (zoomed ? 4 : 2)};
    return {Limit(dual * shown), clientWidth - (zoomed ? 10 : 4)};
}

ScrollRange VerticalScrollRange(int clientHeight, int height, ZoomScale scale) {
    return {Limit(ScreenLength(height, scale)), clientHeight - (scale != kActualPixels ? 10 : 4)};
}

// A tiny client can make the page negative, and a large one can exceed the range; both are brought
// within 0 to maximum + 1.
int EffectivePage(ScrollRange range) {
    return std::clamp(range.page, 0, range.maximum + 1);
}

// Positions run from 0 to maximum inclusive, hence the - 1: maximum 1000 with page 301 stops at
// 700. A page of 0 leaves the whole range reachable.
int LargestScrollPosition(ScrollRange range) {
    return std::max(0, range.maximum - std::max(EffectivePage(range) - 1, 0));
}

int ScrollPositionAfter(int code, int position, ScrollRange range, int thumb) {
    const int min = 0;
    const int max = LargestScrollPosition(range);
    const int page = EffectivePage(range);
    int p = position;
    switch (code) {
    case SB_LINELEFT:
        if (p > min) p -= 1;
        break;
    case SB_LINERIGHT:
        if (p < max) p += 1;
        break;
    case SB_PAGELEFT:
        if (p > min) p = std::max(p - page, min);
        break;
    case SB_PAGERIGHT:
        if (p < max) p = std::min(p + page, max);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = thumb;
        break;
    case SB_LEFT:
        p = min;
        break;
    case SB_RIGHT:
        p = max;
        break;
    default:
        break;
    }
    // Also pulls in a thumb value or an old position that lies outside a range that has shrunk,
    // even for codes that move nothing.
    return std::clamp(p, min, max);
}

int WheelScrollPixels(int angleDelta, int* remainder) {
    // Turning the wheel away from the user scrolls towards the start: the position goes down.
    // The remainder counts 120ths of a pixel, so no fraction is ever lost.
    const int64_t scaled = *remainder - static_cast<int64_t>(angleDelta) * kWheelPixelsPerNotch;
    // Division truncates towards zero and % keeps the sign: -250 gives -2 pixels and leaves -10,
    // which the caller must pass to the next call.
    const int64_t pixels = scaled / 120;
    *remainder = static_cast<int>(scaled % 120);
    return static_cast<int>(std::clamp<int64_t>(pixels, INT32_MIN, INT32_MAX));
}
