// Which part of the display bitmap the viewer pane shows, and where: one block, or two halves
// side by side when a dual pair scrolls together.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstdint>

// The picture starts this far from the view's outer top-left corner.
inline constexpr int32_t kPictureMargin = 5;

struct PaintInput {
    int32_t clientWidth = 0, clientHeight = 0; // the view's client area
    int32_t width = 0, height = 0;             // one picture, in bitmap pixels
    BOOL zoom = FALSE;
    BOOL dual = FALSE;
    BOOL dualScroll = FALSE;
    int32_t scrollX = 0, scrollY = 0; // the visible part's offset, in bitmap pixels
};

// Destination in view-window coordinates, source in bitmap pixels from its top-left corner.
struct PaintBlock {
    int32_t xDst = 0, yDst = 0, dxDst = 0, dyDst = 0;
    int32_t xSrc = 0, ySrc = 0, dxSrc = 0, dySrc = 0;
    bool operator==(const PaintBlock&) const = default;
};

struct PaintBlocks {
    int count = 0; // 0 when nothing is visible
    std::array<PaintBlock, 2> block{};
};

PaintBlocks ComputePaintBlocks(const PaintInput& in);
