#include "engine/PairOnDisplay.h"

#include "engine/VidSeq.h"

#include <algorithm>

FrameLayout FrameLayoutOf(const CVidSeq& seq) {
    FrameLayout layout;
    layout.planeCount = 3;
    layout.depth = 8;
    layout.frameBytes = static_cast<uint64_t>(seq.m_nFrameBytes);
    layout.planes[0] = {0, seq.m_nLumaStride, seq.m_nWidth, seq.m_nHeight};
    const int32_t stride = seq.m_nChromaStride;
    const int32_t rows = stride > 0 ? seq.m_nChromaBytes / stride : 0;
    const uint64_t lead = stride > 0 ? static_cast<uint64_t>(seq.m_nChromaBytes % stride) : 0;
    for (int p = 1; p < 3; ++p) {
        const uint64_t start = static_cast<uint64_t>(seq.m_nLumaBytes) +
                               uint64_t(p - 1) * uint64_t(seq.m_nChromaBytes);
        layout.planes[p] = {start + lead, stride, stride, rows};
    }
    return layout;
}

std::optional<PairMeasures> MeasurePairOnDisplay(const CVidSeq& seq) {
    if (!seq.GeometryIsSetUp() || !seq.HasDualPicture()) return std::nullopt;
    const FrameLayout layout = FrameLayoutOf(seq);
    return MeasureFrames(layout.ViewOf(seq.m_pFrame.get()), layout.ViewOf(seq.m_pDualFrame.get()));
}

PixelBox PixelsShowingSample(const CVidSeq& seq, const SamplePosition& at) {
    const int32_t w = seq.m_nWidth, h = seq.m_nHeight;
    if (at.plane == 0 || seq.m_b444) return {at.x, at.y, 1, 1};
    // Chroma row r from the top of the plane is row `fromBottom` counted from its end; the bitmap,
    // built bottom-up, shows that row in its rows 2 * fromBottom and 2 * fromBottom + 1.
    const int32_t rows = seq.m_nChromaStride > 0 ? seq.m_nChromaBytes / seq.m_nChromaStride : 0;
    const int32_t fromBottom = rows - 1 - at.y;
    const int32_t bottom = std::min(h - 1, h - 1 - 2 * fromBottom);
    const int32_t top = std::max(0, h - 2 - 2 * fromBottom);
    // The last chroma column also serves the last picture column of an odd width.
    const int32_t left = 2 * at.x;
    const int32_t right = at.x == seq.m_nChromaStride - 1 ? w - 1 : std::min(w - 1, left + 1);
    return {left, top, right - left + 1, bottom - top + 1};
}
