/*
 * Shows one plane as grey by storing each sample in all three bytes of its pixel. For each bitmap
 * row ComposePlane builds a PlaneRow per frame, which settles once where the row's samples start,
 * so the pixel loops only index columns.
 */
#include "engine/ComposePlane.h"

#include "engine/PixelSamples.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

inline uint8_t Limit(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The samples of one plane that a picture row shows, column by column.
class PlaneRow {
public:
    PlaneRow(const ShownPlanes& layout, int32_t plane, const uint8_t* frame, int32_t y)
        : m_layout(layout), m_luma(plane == 1) {
        if (m_luma) {
            m_row = frame + LumaRowOffset(layout, y);
            return;
        }
        // The V plane lies chromaBytes after U, with the same row layout.
        m_row = frame + ChromaRowOffset(layout, y) + (plane == 3 ? layout.chromaBytes : 0);
    }
    int32_t operator[](int32_t x) const {
        if (m_luma) return m_row[x];
        const int32_t column = ChromaColumn(m_layout, x);
        // A negative column means the pixel has no chroma sample; it shows as mid-grey.
        return column < 0 ? 128 : m_row[column];
    }

private:
    // Held by reference, so the layout must outlive the row.
    const ShownPlanes& m_layout;
    bool m_luma;
    const uint8_t* m_row;
};

} // namespace

void ComposePlane(const ComposeInput& in, int32_t plane) {
    const ShownPlanes layout{in.width,      in.height,       in.lumaBytes, in.chromaBytes,
                             in.lumaStride, in.chromaStride, in.b444};
    const int32_t scale = 1 << std::clamp<int32_t>(in.shift, 0, kMaxDeltaShift);
    for (int32_t k = 0; k < in.height; ++k) {
        const int32_t y = in.height - 1 - k; // the bitmap is bottom-up
        uint8_t* out = in.bits + ptrdiff_t(in.rowPitch) * k;
        const PlaneRow primary(layout, plane, in.frame, y);
        for (int32_t x = 0; x < in.width; ++x)
            std::memset(out + 3 * x, primary[x], 3);
        if (!in.dualFrame) continue;
        out += 3 * ptrdiff_t(in.width);
        const PlaneRow dual(layout, plane, in.dualFrame, y);
        for (int32_t x = 0; x < in.width; ++x) {
            // With shift 2, samples 100 and 90 give 10 * 4 + 128 = 168; 50 and 90 give -32,
            // limited to 0.
            const int32_t value = in.delta ? Limit((primary[x] - dual[x]) * scale + 128) : dual[x];
            std::memset(out + 3 * x, value, 3);
        }
    }
}
