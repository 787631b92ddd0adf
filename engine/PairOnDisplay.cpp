#include "engine/PairOnDisplay.h"

#include "engine/VidSeq.h"

#include <algorithm>

namespace {

// The native samples of a deeper layout at its own chroma size; else the shown 8-bit planes,
// which hold an 8-bit file's samples (4:2:2 chroma repeated for the two columns it covers).
FrameView ViewOf(const FrameSamples& s, bool native) {
    FrameView view;
    view.planeCount = s.layout.HasChroma() ? 3 : 1;
    if (native) {
        view.depth = s.layout.depth;
        for (int32_t p = 0; p < view.planeCount; ++p)
            view.planes[p] = {reinterpret_cast<const uint8_t*>(s.native[p]),
                              static_cast<ptrdiff_t>(s.nativeStride[p]) * 2,
                              p == 0 ? s.width : s.chromaWidth, p == 0 ? s.height : s.chromaHeight,
                              0};
        return view;
    }
    view.depth = 8;
    for (int32_t p = 0; p < view.planeCount; ++p)
        view.planes[p] = {s.shown[p], s.shownStride[p], p == 0 ? s.width : s.shownChromaWidth,
                          p == 0 ? s.height : s.shownChromaHeight, 0};
    return view;
}

} // namespace

std::optional<PairSource> FilePairOnDisplay(const CVidSeq& seq) {
    if (!seq.GeometryIsSetUp() || !seq.m_pFile || !seq.m_pDualFile ||
        seq.DualLayoutInForce() != seq.GeometryLayout())
        return std::nullopt;
    PairSource pair;
    pair.paths = {seq.m_pFile->GetFilePath(), seq.m_pDualFile->GetFilePath()};
    pair.layout = seq.GeometryLayout();
    pair.geometry = seq.ShownGeometry().layout;
    pair.framing = {seq.m_primaryStream, seq.m_dualStream};
    return pair;
}

std::optional<PairMeasures> MeasurePairOnDisplay(const CVidSeq& seq) {
    if (!seq.GeometryIsSetUp() || !seq.HasDualPicture()) return std::nullopt;
    const FrameSamples a = seq.PrimarySamples(), b = seq.DualSamples();
    if (!a || !b) return std::nullopt;
    // Both files of one depth deeper than 8 bits are measured on their native samples; any other
    // pair on what is shown of it.
    const bool native = a.native[0] && b.native[0] && a.layout.depth == b.layout.depth &&
                        SameShape(ViewOf(a, true), ViewOf(b, true));
    const FrameView va = ViewOf(a, native), vb = ViewOf(b, native);
    if (!SameShape(va, vb)) return std::nullopt;
    return MeasureFrames(va, vb);
}

PixelBox PixelsShowingSample(const CVidSeq& seq, const SamplePosition& at) {
    const int32_t w = seq.m_nWidth, h = seq.m_nHeight;
    if (at.plane == 0) return {at.x, at.y, 1, 1};
    // The file's chroma plane: its size gives the subsampling.
    const FrameSamples s = seq.PrimarySamples();
    const int32_t cw = s.chromaWidth, ch = s.chromaHeight;
    const int32_t sx = cw > 0 && cw < w ? 2 : 1, sy = ch > 0 && ch < h ? 2 : 1;
    const int32_t x = std::min(at.x * sx, w - 1), y = std::min(at.y * sy, h - 1);
    return {x, y, std::min(sx, w - x), std::min(sy, h - y)};
}
