#include "engine/Compose.h"

#include "engine/ComposeBands.h"
#include "engine/ComposeDeep.h"
#include "engine/ComposePlane.h"
#include "engine/ComposeSimd.h"
#include "engine/VidSeq.h"
#include "window/MainFrameState.h"

#include <algorithm>
#include <cstring>

namespace {

inline uint8_t Limit(int32_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v);
}

inline void Put(uint8_t* pixel, int32_t b, int32_t g, int32_t r) {
    pixel[0] = Limit(b);
    pixel[1] = Limit(g);
    pixel[2] = Limit(r);
}

// The three contributions of one chroma sample pair to red, green and blue.
struct Contribution {
    int32_t r, g, b;
};

// Start of the rows of one frame that bitmap row k shows. The bitmap is bottom-up, so row k is
// picture row H - 1 - k; in 4:2:0 picture rows 2j and 2j + 1 share chroma row j.
struct FrameRow {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
};

class Composer {
public:
    explicit Composer(const ComposeInput& in) : m_in(in), m_colour(*in.colour) {}

    FrameRow RowOf(const uint8_t* frame, int32_t k) const {
        const int32_t chromaRow = ChromaRowFromEnd(m_in, k);
        const uint8_t* u = frame + m_in.lumaBytes;
        const uint8_t* v = u + m_in.chromaBytes;
        const ptrdiff_t chromaBack = ptrdiff_t(m_in.chromaStride) * (1 + chromaRow);
        return {frame + m_in.lumaBytes - ptrdiff_t(m_in.lumaStride) * (1 + k),
                u + m_in.chromaBytes - chromaBack, v + m_in.chromaBytes - chromaBack};
    }

    Contribution ContributionOf(uint8_t u, uint8_t v) const {
        const ColourConversion& c = m_colour;
        return {c.vToR[v], c.uToG[u] + c.vToG[v], c.uToB[u]};
    }

    int32_t Luma(uint8_t y) const { return m_colour.luma[y]; }

    // A sum of the tables in whole output units.
    int32_t Whole(int32_t fixed) const { return WholeOf(m_colour, fixed); }

    void PutSum(uint8_t* pixel, int32_t y, const Contribution& k) const {
        Put(pixel, Whole(y + k.b), Whole(y + k.g), Whole(y + k.r));
    }

    // Calls emit(c, contributions) for every column c, computing the contributions of each chroma
    // sample once for the columns that share it. In 4:2:0 with an odd width the last column has
    // the last sample of its row to itself, or the neutral sample where the row has none.
    template <int N, typename Emit> void ForEachColumn(const FrameRow (&rows)[N], Emit emit) const {
        Contribution k[N];
        const int32_t w = m_in.width;
        if (m_in.b444) {
            for (int32_t c = 0; c < w; ++c) {
                for (int i = 0; i < N; ++i)
                    k[i] = ContributionOf(rows[i].u[c], rows[i].v[c]);
                emit(c, k);
            }
            return;
        }
        const int32_t pairs = w / 2;
        for (int32_t j = 0; j < pairs; ++j) {
            for (int i = 0; i < N; ++i)
                k[i] = ContributionOf(rows[i].u[j], rows[i].v[j]);
            emit(2 * j, k);
            emit(2 * j + 1, k);
        }
        if (w & 1) {
            const int32_t last = m_in.chromaStride - 1;
            for (int i = 0; i < N; ++i)
                k[i] = last >= 0 ? ContributionOf(rows[i].u[last], rows[i].v[last])
                                 : ContributionOf(128, 128);
            emit(w - 1, k);
        }
    }

    // One picture, left or right half.
    void Picture(uint8_t* out, const FrameRow& row) const {
        const int32_t w = m_in.width;
        if (!m_in.showUV) {
            for (int32_t c = 0; c < w; ++c)
                std::memset(out + 3 * c, Limit(Whole(Luma(row.y[c]))), 3);
            return;
        }
        const FrameRow rows[1] = {row};
        if (m_in.showY) {
            ForEachColumn(rows, [&](int32_t c, const Contribution(&k)[1]) {
                PutSum(out + 3 * c, Luma(row.y[c]), k[0]);
            });
        } else {
            // 128 stands in for every Y sample.
            const int32_t y = Luma(128);
            ForEachColumn(
                rows, [&](int32_t c, const Contribution(&k)[1]) { PutSum(out + 3 * c, y, k[0]); });
        }
    }

    // The scaled difference of the primary and the dual picture, around mid-grey: the difference
    // of the two colour sums, in whole output units.
    void Delta(uint8_t* out, const FrameRow& p, const FrameRow& d) const {
        const int32_t w = m_in.width;
        const int32_t scale = 1 << m_in.shift;
        if (!m_in.showUV) {
            for (int32_t c = 0; c < w; ++c)
                std::memset(out + 3 * c, Limit(Whole(Luma(p.y[c]) - Luma(d.y[c])) * scale + 128),
                            3);
            return;
        }
        const FrameRow rows[2] = {p, d};
        const bool withY = m_in.showY;
        ForEachColumn(rows, [&](int32_t c, const Contribution(&k)[2]) {
            const int32_t dy = withY ? Luma(p.y[c]) - Luma(d.y[c]) : 0;
            Put(out + 3 * c, Whole(dy + k[0].b - k[1].b) * scale + 128,
                Whole(dy + k[0].g - k[1].g) * scale + 128,
                Whole(dy + k[0].r - k[1].r) * scale + 128);
        });
    }

    void Run() const {
        const ComposeRowRange rows = RowsOf(m_in);
        for (int32_t k = rows.begin; k < rows.end; ++k) {
            uint8_t* out = m_in.bits + ptrdiff_t(m_in.rowPitch) * k;
            const FrameRow primary = RowOf(m_in.frame, k);
            Picture(out, primary);
            if (!m_in.dualFrame) continue;
            uint8_t* right = out + 3 * ptrdiff_t(m_in.width);
            const FrameRow dual = RowOf(m_in.dualFrame, k);
            if (m_in.delta)
                Delta(right, primary, dual);
            else
                Picture(right, dual);
        }
    }

private:
    const ComposeInput& m_in;
    const ColourConversion& m_colour;
};

} // namespace

ComposeRowRange RowsWithin(int32_t rowBegin, int32_t rowEnd, int32_t height) {
    const int32_t begin = std::clamp(rowBegin, 0, std::max(height, 0));
    return {begin, std::clamp(rowEnd, begin, std::max(height, 0))};
}

ComposeRowRange RowsOf(const ComposeInput& in) {
    return RowsWithin(in.rowBegin, in.rowEnd, in.height);
}

void ClearRows(const ComposeInput& in) {
    const ComposeRowRange rows = RowsOf(in);
    if (rows.begin == 0 && rows.end == in.height) {
        std::memset(in.bits, 0, in.sizeImage);
        return;
    }
    const size_t pitch = size_t(std::max(in.rowPitch, 0));
    std::memset(in.bits + pitch * size_t(rows.begin), 0, pitch * size_t(rows.end - rows.begin));
}

void ComposeScalar(const ComposeInput& in) {
    if (!in.showY && !in.showUV) {
        ClearRows(in);
        return;
    }
    Composer(in).Run();
}

void ComposeFrame(const ComposeInput& in) {
    // The vector forms compute the colour tables instead of reading them.
    if (TablesFollowFormulas(*in.colour))
        FastestCompose()(in);
    else
        ComposeScalar(in);
}

void ComposeFrameInBands(const ComposeInput& in) {
    ComposeInBands(in, RowsOf(in), int64_t(in.width) * (in.dualFrame ? 2 : 1), ComposeFrame);
}

bool CVidSeq::GeometryIsSetUp() const {
    const FrameGeometry& g = m_shown;
    return m_pDisplayBits && m_pFrame && m_nWidth >= 1 && m_bih.biHeight == m_nHeight &&
           m_bih.biWidth >= m_nWidth && g.width == m_nWidth && g.height == m_nHeight &&
           m_nLumaBytes == g.lumaBytes && m_nLumaStride == g.lumaStride &&
           m_nChromaBytes == g.chromaBytes && m_nChromaStride == g.chromaStride &&
           m_nFrameBytes == g.frameBytes && LayoutInForce() == m_primaryFrames.layout;
}

// Files deeper than 8 bits convert from their native samples in the standard choices.
bool CVidSeq::ComposeDeepFrames(const ComposeInput& in, ColourChoice choice) const {
    DeepComposeInput deep;
    deep.primary = PrimarySamples();
    if (in.dualFrame) deep.dual = DualSamples();
    if (!ComposesDeep(deep.primary, choice) && !(deep.dual && ComposesDeep(deep.dual, choice)))
        return false;
    deep.colour = choice;
    deep.showY = in.showY;
    deep.showUV = in.showUV;
    deep.delta = in.delta;
    deep.shift = in.shift;
    deep.bits = in.bits;
    deep.rowPitch = in.rowPitch;
    ComposeDeepInBands(deep);
    return true;
}

ComposeInput CVidSeq::ComposeInputOf(const ColourConversion& colour) const {
    ComposeInput in;
    in.frame = m_pFrame.get();
    in.dualFrame = HasDualPicture() ? m_pDualFrame.get() : nullptr;
    in.width = m_nWidth;
    in.height = m_nHeight;
    in.lumaBytes = m_nLumaBytes;
    in.chromaBytes = m_nChromaBytes;
    in.lumaStride = m_nLumaStride;
    in.chromaStride = m_nChromaStride;
    in.b444 = m_shown.b444;
    in.showY = m_bShowY;
    in.showUV = m_bShowUV;
    in.delta = m_bDelta;
    in.shift = std::clamp<int32_t>(m_pMainFrame ? int32_t(m_pMainFrame->m_nDeltaShift) : 0, 0,
                                   kMaxDeltaShift);
    in.colour = &colour;
    in.bits = m_pDisplayBits.get();
    in.rowPitch = static_cast<int32_t>(DibRowPitch(m_bih.biWidth));
    in.sizeImage = m_bih.biSizeImage;
    return in;
}

void CVidSeq::Compose() {
    // Compose runs only on a geometry set up for the current size; anything else draws nothing.
    // Every plane size and stride is checked, not only the pixel count: 2x8 after 8x2 would
    // otherwise walk the planes with the old strides and read outside the frame buffer.
    if (!GeometryIsSetUp()) return;
    const ColourChoice choice = m_colour;
    const ColourConversion builtin = BuiltinConversion(m_tabVtoR, m_tabUtoG, m_tabVtoG, m_tabUtoB);
    const ComposeInput in =
        ComposeInputOf(choice == ColourChoice::Builtin ? builtin : ConversionOf(choice));
    if (const int32_t plane = m_nPlane; plane >= 1 && plane <= 3) {
        ComposePlane(in, plane);
        return;
    }
    if (ComposeDeepFrames(in, choice)) return;
    ComposeFrameInBands(in);
}
