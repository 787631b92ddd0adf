// The arithmetic of the view's scroll bars: when each bar shows, its range and page, and where a
// scroll action moves it. Scroll bars follow the Win32 model here: a range from 0 to a maximum, a
// page, and positions from 0 to maximum - page + 1.
#pragma once

#include "window/ZoomSteps.h"

// Scroll codes of a scroll action.
enum ScrollCode {
    SB_LINELEFT = 0,
    SB_LINEUP = 0,
    SB_LINERIGHT = 1,
    SB_LINEDOWN = 1,
    SB_PAGELEFT = 2,
    SB_PAGEUP = 2,
    SB_PAGERIGHT = 3,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_LEFT = 6,
    SB_TOP = 6,
    SB_RIGHT = 7,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// The bars of a window, as the show and position calls name them.
enum ScrollBarId {
    SB_HORZ = 0,
    SB_VERT = 1,
    SB_BOTH = 3,
};

struct ScrollBarsShown {
    bool horizontal = false;
    bool vertical = false;
    friend bool operator==(const ScrollBarsShown&, const ScrollBarsShown&) = default;
};

// Room left around the displayed picture and its 5-pixel margin; negative when it does not fit.
int HorizontalSlack(int clientWidth, int width, int zoom, int dual);
int VerticalSlack(int clientHeight, int height, int zoom);
// The same at any zoom step; `zoom` above is the step {zoom, 1}.
int HorizontalSlack(int clientWidth, int width, ZoomScale scale, int dual);
int VerticalSlack(int clientHeight, int height, ZoomScale scale);

// Which bars a size notification leaves shown. Both go at once when both are shown and each
// overflows by less than a bar's thickness: the picture fits once both are gone.
ScrollBarsShown DecideScrollBars(ScrollBarsShown now, int slackW, int slackH, int verticalBarWidth,
                                 int horizontalBarHeight);

struct ScrollRange {
    int maximum = 0;
    int page = 0;
};

// In dual-scroll mode one horizontal position covers a single picture's width.
ScrollRange HorizontalScrollRange(int clientWidth, int width, int zoom, int dual, bool dualScroll);
ScrollRange VerticalScrollRange(int clientHeight, int height, int zoom);
// At any zoom step: the maximum is the displayed length; every step but 1:1 takes the page of the
// 2x zoom.
ScrollRange HorizontalScrollRange(int clientWidth, int width, ZoomScale scale, int dual,
                                  bool dualScroll);
ScrollRange VerticalScrollRange(int clientHeight, int height, ZoomScale scale);

// The page as the platform keeps it: between 0 and the range's length.
int EffectivePage(ScrollRange range);
// The largest position a bar allows: maximum - page + 1, never below 0.
int LargestScrollPosition(ScrollRange range);

// The position after a scroll action, clamped into 0 to the largest position. `thumb` is the
// position a thumb action carries; unknown codes leave the position alone.
int ScrollPositionAfter(int code, int position, ScrollRange range, int thumb);

// The mouse wheel moves the picture by this many display pixels per notch (120 eighths of a
// degree), about three lines of text, so a few notches cross a small picture.
inline constexpr int kWheelPixelsPerNotch = 48;

// The scroll position change for a wheel turn of `angleDelta` eighths of a degree, positive when
// turned away from the user (scrolling up or left). Fine-grained wheels and touchpads send
// fractions of a notch: what does not yet make a whole pixel stays in `remainder` for the next
// turn, so slow turns still scroll. A turn in the other direction starts afresh from that
// remainder, which is always less than a pixel.
int WheelScrollPixels(int angleDelta, int* remainder);
