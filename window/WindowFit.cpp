/*
 * Turns measured frame and view rectangles into outer frame sizes, without state and without
 * moving a window. There are two kinds of estimate: one sums the picture, decorations and bars,
 * the other corrects a frame by what its view's client area lacks. The fitting functions take the
 * larger of the two in each direction, then raise the width to the bars' minimum.
 * GrowFrameForViewRoom compares with the given frame instead, so it never shrinks it.
 */
#include "window/WindowFit.h"

#include <algorithm>
#include <limits>

namespace {

// Sums are carried in 64 bits and narrowed here, so a huge zoomed picture gives the largest 32-bit
// size instead of a wrapped, negative one.
int32_t Limit(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// No fit leaves the frame narrower than its bars need; a narrower picture keeps its place at the
// margin and the room to its right is background.
CSize AtLeastMinimumWidth(const FrameMeasures& m, CSize size) {
    // Zero or less stands for no minimum, and the size passes through.
    if (m.minimumClientWidth <= 0) return size;
    const int64_t decorationW = m.frame.Width() - m.frameClient.Width();
    // The minimum applies to the client area, so decorations are added before comparing: 400 with
    // 8 of decoration demands 408.
    return CSize{std::max(size.cx, Limit(m.minimumClientWidth + decorationW)), size.cy};
}

} // namespace

CSize NewDocumentFrameSize(const FrameMeasures& m, int32_t width, int32_t height, BOOL zoom) {
    const int64_t z = zoom ? 2 : 1;
    const int64_t frameW = m.frame.Width(), frameH = m.frame.Height();
    // For a frame 800 wide, view client 780, view window 784 and a 320 picture zoomed: 640 + 20 +
    // 16 = 676.
    const int64_t cx =
        width * z + (frameW - m.viewClient.Width()) + (frameW - m.viewWindow.Width());
    const int64_t cy =
        height * z + (frameH - m.viewClient.Height()) + (frameH - m.viewWindow.Height()) + 8;
    return CSize{Limit(cx), Limit(cy)};
}

CSize FitFrameSize(const FrameMeasures& m, int64_t pictureWidth, int64_t pictureHeight,
                   int32_t extraWidth) {
    const int64_t decorationW = m.frame.Width() - m.frameClient.Width();
    const int64_t decorationH = m.frame.Height() - m.frameClient.Height();
    return CSize{Limit(pictureWidth + decorationW + extraWidth),
                 Limit(pictureHeight + decorationH + m.menuBarHeight + m.toolBarHeight +
                       m.statusBarHeight + 10)};
}

CSize FrameSizeForViewRoom(CSize frame, CSize viewClient, int64_t pictureWidth,
                           int64_t pictureHeight) {
    // A 500 wide frame with a 480 client and a 640 picture becomes 500 + (650 - 480) = 670.
    return CSize{Limit(frame.cx + (pictureWidth + 10 - viewClient.cx)),
                 Limit(frame.cy + (pictureHeight + 10 - viewClient.cy))};
}

CSize NewDocumentFitSize(const FrameMeasures& m, int32_t width, int32_t height, BOOL zoom) {
    const int64_t z = zoom ? 2 : 1;
    const CSize sum = NewDocumentFrameSize(m, width, height, zoom);
    const CSize room = FrameSizeForViewRoom(CSize{m.frame.Width(), m.frame.Height()},
                                            CSize{m.viewClient.Width(), m.viewClient.Height()},
                                            z * width, z * height);
    return AtLeastMinimumWidth(m, CSize{std::max(sum.cx, room.cx), std::max(sum.cy, room.cy)});
}

CSize GrowFrameForViewRoom(CSize frame, CSize viewClient, int64_t pictureWidth,
                           int64_t pictureHeight) {
    const CSize room = FrameSizeForViewRoom(frame, viewClient, pictureWidth, pictureHeight);
    return CSize{std::max(frame.cx, room.cx), std::max(frame.cy, room.cy)};
}

CSize FitFrameWithRoom(const FrameMeasures& m, CSize viewClient, int64_t pictureWidth,
                       int64_t pictureHeight, int32_t extraWidth) {
    const CSize fit = FitFrameSize(m, pictureWidth, pictureHeight, extraWidth);
    const CSize room = FrameSizeForViewRoom(CSize{m.frame.Width(), m.frame.Height()}, viewClient,
                                            pictureWidth, pictureHeight);
    return AtLeastMinimumWidth(m, CSize{std::max(fit.cx, room.cx), std::max(fit.cy, room.cy)});
}

int32_t MinimumClientWidth(int32_t menuBarWidth, int32_t toolBarWidth) {
    // The 0 keeps negative widths from producing a negative minimum.
    return std::max({menuBarWidth, toolBarWidth, 0});
}
