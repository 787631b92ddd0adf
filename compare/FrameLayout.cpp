/*
 * Turns a pixel layout at a given size into byte placements within a frame. They are offsets
 * rather than pointers, so one FrameLayout serves each frame of a file, and ViewOf applies it to a
 * buffer. NamedFrameLayout runs the chain from a name through the geometry to RawFrameLayout,
 * stopping at the first step that yields nothing.
 */
#include "compare/FrameLayout.h"

FrameView FrameLayout::ViewOf(const uint8_t* frame) const {
    // bigEndian and lowBits keep their defaults here, so the view gives true values only for
    // layouts that MeasurableAsStored accepts.
    FrameView view;
    view.planeCount = planeCount;
    view.depth = depth;
    for (int32_t p = 0; p < planeCount; ++p) {
        const PlanePlacement& plane = planes[p];
        view.planes[p] = {frame + plane.offset, static_cast<ptrdiff_t>(plane.stride), plane.width,
                          plane.height, plane.step};
    }
    return view;
}

FrameLayout RawFrameLayout(const PixelLayout& layout, const LayoutGeometry& geometry) {
    FrameLayout frame;
    frame.depth = layout.depth;
    frame.planeCount = layout.HasChroma() ? 3 : 1;
    frame.frameBytes = static_cast<uint64_t>(geometry.frameBytes);
    for (int32_t p = 0; p < frame.planeCount; ++p) {
        const PlaneSpan& span = geometry.planes[p];
        frame.planes[p] = {static_cast<uint64_t>(span.offset), span.rowBytes, span.width,
                           span.height, span.step};
    }
    return frame;
}

bool MeasurableAsStored(const PixelLayout& layout) {
    return layout.depth <= 8 || (!layout.bigEndian && !layout.highBits);
}

std::optional<FrameLayout> NamedFrameLayout(std::string_view name, int32_t width, int32_t height,
                                            std::string* reason) {
    const std::optional<PixelLayout> layout = LayoutFromName(name);
    if (!layout) {
        // A null reason means that the caller wants no text.
        if (reason)
            *reason =
                "unknown format " + std::string(name) + " (known: " + KnownLayoutNames() + ")";
        return std::nullopt;
    }
    const std::optional<LayoutGeometry> geometry =
        ComputeLayoutGeometry(*layout, width, height, reason);
    if (!geometry) return std::nullopt;
    return RawFrameLayout(*layout, *geometry);
}
