#include "compare/FrameLayout.h"

#include <limits>

FrameView FrameLayout::ViewOf(const uint8_t* frame) const {
    FrameView view;
    view.planeCount = planeCount;
    view.depth = depth;
    for (int32_t p = 0; p < planeCount; ++p) {
        const PlanePlacement& plane = planes[p];
        view.planes[p] = {frame + plane.offset, static_cast<ptrdiff_t>(plane.stride), plane.width,
                          plane.height};
    }
    return view;
}

std::optional<FrameLayout> PlanarLayout(int32_t width, int32_t height, int32_t shiftX,
                                        int32_t shiftY, int32_t depth, bool grey) {
    if (width <= 0 || height <= 0 || depth < 1 || depth > 16) return std::nullopt;
    const int64_t bytesPerSample = depth > 8 ? 2 : 1;
    auto round = [](int32_t size, int32_t shift) {
        return static_cast<int32_t>((int64_t{size} + (int64_t{1} << shift) - 1) >> shift);
    };
    FrameLayout layout;
    layout.depth = depth;
    layout.planeCount = grey ? 1 : 3;
    uint64_t offset = 0;
    for (int32_t p = 0; p < layout.planeCount; ++p) {
        const int32_t w = p == 0 ? width : round(width, shiftX);
        const int32_t h = p == 0 ? height : round(height, shiftY);
        const int64_t stride = w * bytesPerSample;
        layout.planes[p] = {offset, stride, w, h};
        offset += static_cast<uint64_t>(stride) * static_cast<uint64_t>(h);
    }
    // Frames are read with one call each: keep them within what a signed 32-bit count holds.
    if (offset > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    layout.frameBytes = offset;
    return layout;
}

namespace {

struct NamedLayout {
    const char* name;
    int32_t shiftX, shiftY, depth;
    bool grey;
};

constexpr NamedLayout kNamedLayouts[] = {
    {"yuv420p", 1, 1, 8, false},      {"yuv422p", 1, 0, 8, false},
    {"yuv444p", 0, 0, 8, false},      {"gray", 0, 0, 8, true},
    {"yuv420p10le", 1, 1, 10, false}, {"yuv422p10le", 1, 0, 10, false},
    {"yuv444p10le", 0, 0, 10, false}, {"gray10le", 0, 0, 10, true},
    {"yuv420p12le", 1, 1, 12, false}, {"yuv422p12le", 1, 0, 12, false},
    {"yuv444p12le", 0, 0, 12, false}, {"gray12le", 0, 0, 12, true},
    {"yuv420p16le", 1, 1, 16, false}, {"yuv422p16le", 1, 0, 16, false},
    {"yuv444p16le", 0, 0, 16, false}, {"gray16le", 0, 0, 16, true},
};

} // namespace

std::optional<FrameLayout> NamedPlanarLayout(std::string_view name, int32_t width, int32_t height) {
    for (const NamedLayout& l : kNamedLayouts)
        if (name == l.name) return PlanarLayout(width, height, l.shiftX, l.shiftY, l.depth, l.grey);
    return std::nullopt;
}

std::string NamedPlanarLayoutList() {
    std::string list;
    for (const NamedLayout& l : kNamedLayouts) {
        if (!list.empty()) list += ' ';
        list += l.name;
    }
    return list;
}
