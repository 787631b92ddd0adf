#include "window/PaintBlocks.h"

#include <algorithm>
#include <limits>

namespace {

int32_t Limit(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Picture pixels from the start of a block to the screen pixel `rel` pixels into it.
int64_t SourceStepsTo(int64_t rel, ZoomScale s) {
    return s.out > 1 ? rel * s.out : rel / s.in;
}

// Screen pixels from the start of a block to the start of the pixel `steps` into it.
int64_t ScreenStepsTo(int64_t steps, ZoomScale s) {
    return s.out > 1 ? steps / s.out : steps * s.in;
}

} // namespace

ZoomScale ScaleOf(const PaintInput& in) {
    return in.zoom ? ZoomScale{2, 1} : in.scale;
}

PaintBlocks ComputePaintBlocks(const PaintInput& in) {
    const ZoomScale s = ScaleOf(in);
    const bool described = s.out == 1 && s.in <= 2; // 1:1 and the 2x Zoom
    const int64_t z = s.in;
    const int64_t d = in.dual ? 2 : 1;
    const int64_t bitmapWidth = d * in.width;

    // A picture that does not fit with its margins shows as much as the client area holds.
    const auto visible = [&](int64_t shown, int64_t client, int64_t start, int64_t whole) {
        if (shown + 2 * kPictureMargin <= client) return whole;
        return described ? client / z - kPictureMargin
                         : PictureLengthCovering(start + client - kPictureMargin, s);
    };
    int64_t sw = visible(d * ScreenLength(in.width, s), in.clientWidth, in.clientLeft, bitmapWidth);
    int64_t sh = visible(ScreenLength(in.height, s), in.clientHeight, in.clientTop, in.height);
    if (in.scrollX + sw > bitmapWidth) sw = bitmapWidth - in.scrollX;
    if (in.scrollY + sh > in.height) sh = in.height - in.scrollY;

    PaintBlocks out;
    if (sw <= 0 || sh <= 0) return out;

    const int32_t dyDst = Limit(ScreenLength(sh, s));
    if (in.dual && in.dualScroll) {
        // Both pictures show the same region, each in half the visible width.
        const int64_t half = sw / 2;
        const int64_t halfShown = ScreenLength(half, s);
        out.count = 2;
        out.block[0] = PaintBlock{kPictureMargin, kPictureMargin, Limit(halfShown), dyDst,
                                  in.scrollX,     in.scrollY,     Limit(half),      Limit(sh)};
        out.block[1] = PaintBlock{
            Limit(kPictureMargin + halfShown),     kPictureMargin, Limit(halfShown), dyDst,
            Limit(int64_t(in.width) + in.scrollX), in.scrollY,     Limit(half),      Limit(sh)};
        return out;
    }
    out.count = 1;
    out.block[0] = PaintBlock{kPictureMargin, kPictureMargin, Limit(ScreenLength(sw, s)),
                              dyDst,          in.scrollX,     in.scrollY,
                              Limit(sw),      Limit(sh)};
    return out;
}

std::optional<FramePoint> FramePointAt(const PaintInput& in, int32_t viewX, int32_t viewY) {
    const ZoomScale s = ScaleOf(in);
    const PaintBlocks blocks = ComputePaintBlocks(in);
    for (int i = 0; i < blocks.count; ++i) {
        const PaintBlock& b = blocks.block[static_cast<size_t>(i)];
        const int64_t relX = int64_t{viewX} - b.xDst, relY = int64_t{viewY} - b.yDst;
        if (relX < 0 || relY < 0 || relX >= b.dxDst || relY >= b.dyDst) continue;
        const int64_t bx = b.xSrc + std::min<int64_t>(SourceStepsTo(relX, s), b.dxSrc - 1);
        const int64_t by = b.ySrc + std::min<int64_t>(SourceStepsTo(relY, s), b.dySrc - 1);
        const bool right = in.dual && bx >= in.width;
        return FramePoint{right, Limit(right ? bx - in.width : bx), Limit(by)};
    }
    return std::nullopt;
}

std::optional<ViewRect> ViewRectOf(const PaintInput& in, FramePoint point) {
    const ZoomScale s = ScaleOf(in);
    const PaintBlocks blocks = ComputePaintBlocks(in);
    const int64_t bx = int64_t{point.x} + (point.right ? in.width : 0);
    for (int i = 0; i < blocks.count; ++i) {
        const PaintBlock& b = blocks.block[static_cast<size_t>(i)];
        if (bx < b.xSrc || bx >= int64_t{b.xSrc} + b.dxSrc || point.y < b.ySrc ||
            point.y >= int64_t{b.ySrc} + b.dySrc)
            continue;
        const int32_t side = s.out > 1 ? 1 : s.in;
        return ViewRect{Limit(b.xDst + ScreenStepsTo(bx - b.xSrc, s)),
                        Limit(b.yDst + ScreenStepsTo(point.y - b.ySrc, s)), side, side};
    }
    return std::nullopt;
}

namespace {

// Where the right picture of a pair scrolled together starts, in view-window coordinates; nothing
// when the pane paints one block.
std::optional<int64_t> RightBlockStart(const PaintInput& in) {
    const PaintBlocks blocks = ComputePaintBlocks(in);
    if (blocks.count != 2) return std::nullopt;
    return blocks.block[1].xDst;
}

} // namespace

ScrollOffsets OffsetsZoomedAround(const PaintInput& before, const PaintInput& after, int32_t viewX,
                                  int32_t viewY) {
    const ZoomScale s = ScaleOf(before), next = ScaleOf(after);
    // The point's place in the block it lies in; beside the pictures, in the left block's terms.
    const std::optional<int64_t> rightBefore = RightBlockStart(before);
    const bool right = rightBefore && viewX >= *rightBefore;
    // The right block's start does not depend on the offsets, which are still to be found.
    PaintInput unscrolled = after;
    unscrolled.scrollX = 0;
    unscrolled.scrollY = 0;
    const std::optional<int64_t> rightAfter = right ? RightBlockStart(unscrolled) : std::nullopt;
    const int64_t originBefore = right ? *rightBefore : kPictureMargin;
    const int64_t originAfter = rightAfter ? *rightAfter : kPictureMargin;
    const int64_t relY = int64_t{viewY} - kPictureMargin;
    // Where the block starts, the offset; the sample under the point lies that far on.
    const auto at = [](int64_t rel, ZoomScale z) {
        return z.out > 1 ? rel * z.out : FloorDiv<int64_t>(rel, z.in);
    };
    const int64_t sampleX = before.scrollX + at(int64_t{viewX} - originBefore, s);
    const int64_t sampleY = before.scrollY + at(relY, s);
    return ScrollOffsets{std::max<int64_t>(0, sampleX - at(int64_t{viewX} - originAfter, next)),
                         std::max<int64_t>(0, sampleY - at(relY, next))};
}
