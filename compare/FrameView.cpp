/*
 * Builds a view that points into a frame's bytes without copying them, so the buffer must outlive
 * it, and checks that two views can be walked in step.
 */
#include "compare/FrameView.h"

FrameView FrameViewOf(const PixelLayout& layout, const LayoutGeometry& geometry,
                      const uint8_t* frame) {
    FrameView view;
    view.planeCount = layout.HasChroma() ? 3 : 1;
    view.depth = layout.depth;
    // Byte samples keep the defaults, as neither byte order nor bit position means anything for
    // them.
    if (layout.depth > 8) {
        view.bigEndian = layout.bigEndian;
        // A 12-bit value at the top of its word has 16 - 12 = 4 bits below it.
        view.lowBits = layout.highBits ? 16 - layout.depth : 0;
    }
    for (int32_t p = 0; p < view.planeCount; ++p) {
        const PlaneSpan& span = geometry.planes[p];
        view.planes[p] = {frame + span.offset, static_cast<ptrdiff_t>(span.rowBytes), span.width,
                          span.height, span.step};
    }
    return view;
}

bool SameShape(const FrameView& a, const FrameView& b) {
    if (a.planeCount != b.planeCount || a.depth != b.depth || a.bigEndian != b.bigEndian ||
        a.lowBits != b.lowBits)
        return false;
    // Strides are left out, since rows of different pitch can still be compared sample by sample.
    for (int32_t p = 0; p < a.planeCount; ++p)
        if (a.planes[p].width != b.planes[p].width || a.planes[p].height != b.planes[p].height ||
            a.planes[p].step != b.planes[p].step)
            return false;
    return true;
}
