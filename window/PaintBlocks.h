// Which part of the display bitmap the viewer pane shows, and where: one block, or two halves
// side by side when a dual pair scrolls together; and the mapping between a point of the pane
// and a sample of the frames that this gives.
#pragma once

#include "platform/Types.h"
#include "window/ZoomSteps.h"

#include <array>
#include <cstdint>
#include <optional>

// The picture starts this far from the view's outer top-left corner.
inline constexpr int32_t kPictureMargin = 5;

struct PaintInput {
    int32_t clientWidth = 0, clientHeight = 0; // the view's client area
    int32_t width = 0, height = 0;             // one picture, in bitmap pixels
    BOOL zoom = FALSE;                         // the 2x Zoom; it takes precedence over `scale`
    BOOL dual = FALSE;
    BOOL dualScroll = FALSE;
    int32_t scrollX = 0, scrollY = 0; // the visible part's offset, in bitmap pixels
    ZoomScale scale{};                // the zoom step, while the 2x Zoom is off
    // Where the client area starts in view-window coordinates (inside the view's border).
    int32_t clientLeft = 0, clientTop = 0;
};

// The zoom in force: 2x while the Zoom is on, else the zoom step.
ZoomScale ScaleOf(const PaintInput& in);

// Destination in view-window coordinates, source in bitmap pixels from its top-left corner. The
// destination is the source at the zoom in force; enlarged, its last row and column may reach
// past the client area, where the painting is clipped.
struct PaintBlock {
    int32_t xDst = 0, yDst = 0, dxDst = 0, dyDst = 0;
    int32_t xSrc = 0, ySrc = 0, dxSrc = 0, dySrc = 0;
    bool operator==(const PaintBlock&) const = default;
};

struct PaintBlocks {
    int count = 0; // 0 when nothing is visible
    std::array<PaintBlock, 2> block{};
};

// At 1:1 and in the 2x Zoom the visible source rectangle is the client area divided by the zoom,
// less the margin. At the other steps it is what reaches into the client area up to its right and
// bottom edges: only that part of the picture is ever expanded.
PaintBlocks ComputePaintBlocks(const PaintInput& in);

// One sample position of the frames: the left (primary) or right (dual) picture, x and y from the
// picture's top-left corner.
struct FramePoint {
    bool right = false;
    int32_t x = 0, y = 0;
    friend bool operator==(const FramePoint&, const FramePoint&) = default;
};

struct ViewRect {
    int32_t x = 0, y = 0, width = 0, height = 0; // view-window coordinates
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The sample shown at (viewX, viewY), in view-window coordinates (from the view's outer corner);
// nothing where no picture is drawn.
std::optional<FramePoint> FramePointAt(const PaintInput& in, int32_t viewX, int32_t viewY);
// The screen square that shows `point`, in view-window coordinates, not clipped to the client
// area; reduced, the one screen pixel of its block. Nothing when the sample is not drawn now.
std::optional<ViewRect> ViewRectOf(const PaintInput& in, FramePoint point);

// The scroll offsets (bitmap pixels, never below 0) that keep the sample under (viewX, viewY)
// under it when the pane changes from `before` to `after`: its zoom, and the client area the bars
// of that zoom leave (the scroll offsets of `after` are not read). The bars then limit them. In a
// pair scrolled together the right picture starts half the visible width on, a place that moves
// with the zoom and the client area, so a point over it is kept over the same sample of it.
struct ScrollOffsets {
    int64_t x = 0, y = 0;
    friend bool operator==(const ScrollOffsets&, const ScrollOffsets&) = default;
};
ScrollOffsets OffsetsZoomedAround(const PaintInput& before, const PaintInput& after, int32_t viewX,
                                  int32_t viewY);
