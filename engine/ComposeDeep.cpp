#include "engine/ComposeDeep.h"

#include "colour/DeepConversions.h"
#include "engine/ComposeBands.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace {

inline uint8_t Limit(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// A colour sum in whole output units. Held by value: the bytes written would otherwise make the
// compiler read the conversion again for every pixel.
struct ToWhole {
    int32_t round, fractionBits;
    explicit ToWhole(const ColourConversion& c) : round(c.round), fractionBits(c.fractionBits) {}
    int32_t operator()(int32_t fixed) const { return (fixed + round) >> fractionBits; }
};

// The unlimited colour sums of a run of pixels of one row, in fixed point. A run is short enough
// to stay on the stack and long enough that walking it costs little.
constexpr int32_t kRun = 256;

struct RunSums {
    int32_t r[kRun], g[kRun], b[kRun];
};

// What a picture row is read from: its Y row and the chroma rows it takes.
template <class T> struct SampleRow {
    const T* y;
    const T* u;
    const T* v;
};

// The samples of one picture and the tables that convert them, native or 8-bit.
class PictureReader {
public:
    PictureReader(const FrameSamples& s, ColourChoice colour) : m_s(s) {
        const ColourConversion* deep = PreparedDeepConversion(colour, s.layout.depth);
        m_deep = ComposesDeep(s, colour) && deep;
        m_colour = m_deep ? deep : &ConversionOf(colour);
        if (m_deep) {
            m_shiftX = s.chromaWidth > 0 ? s.layout.chromaShiftX : 0;
            m_shiftY = s.chromaHeight > 0 ? s.layout.chromaShiftY : 0;
        } else {
            m_shiftX = s.shownChromaWidth < s.width ? 1 : 0;
            m_shiftY = s.shownChromaHeight < s.height ? 1 : 0;
        }
        m_neutral = m_deep ? int32_t(1) << (s.layout.depth - 1) : 128;
        m_hasChroma = !m_deep || s.chromaWidth > 0;
    }

    const ColourConversion& Colour() const { return *m_colour; }

    // The sums of pixels [x0, x0 + n) of picture row `row`; in chrominance only the middle of the
    // range of samples stands in for Y, in luminance only the sums are the luminance alone.
    void Sums(int32_t row, int32_t x0, int32_t n, bool showY, bool showUV, RunSums& out) const {
        if (m_deep)
            SumsOf(RowOf(m_s.native, m_s.nativeStride, row), x0, n, showY, showUV, out);
        else
            SumsOf(RowOf(m_s.shown, m_s.shownStride, row), x0, n, showY, showUV, out);
    }

private:
    template <class T>
    SampleRow<T> RowOf(const T* const (&planes)[3], const int32_t (&strides)[3],
                       int32_t row) const {
        const int32_t chromaRow = row >> m_shiftY;
        return {planes[0] + ptrdiff_t(row) * strides[0],
                planes[1] + ptrdiff_t(chromaRow) * strides[1],
                planes[2] + ptrdiff_t(chromaRow) * strides[2]};
    }

    template <class T>
    void SumsOf(const SampleRow<T>& s, int32_t x0, int32_t n, bool showY, bool showUV,
                RunSums& out) const {
        const int32_t* const luma = m_colour->luma;
        const int32_t neutral = luma[m_neutral];
        for (int32_t i = 0; i < n; ++i)
            out.r[i] = out.g[i] = out.b[i] = showY ? luma[s.y[x0 + i]] : neutral;
        if (!showUV || !m_hasChroma) return;
        const int32_t *const vToR = m_colour->vToR, *const uToG = m_colour->uToG;
        const int32_t *const vToG = m_colour->vToG, *const uToB = m_colour->uToB;
        // The pixels that share a chroma sample take its contributions once; runs start on a
        // multiple of kRun, so every group starts within its run.
        const int32_t shiftX = m_shiftX, group = 1 << shiftX;
        for (int32_t i = 0; i < n; i += group) {
            const int32_t cx = (x0 + i) >> shiftX;
            const int32_t u = s.u[cx], v = s.v[cx];
            const int32_t r = vToR[v], g = uToG[u] + vToG[v], b = uToB[u];
            for (int32_t j = i; j < std::min(n, i + group); ++j) {
                out.r[j] += r;
                out.g[j] += g;
                out.b[j] += b;
            }
        }
    }

    const FrameSamples& m_s;
    const ColourConversion* m_colour = nullptr;
    bool m_deep = false, m_hasChroma = true;
    int32_t m_shiftX = 0, m_shiftY = 0, m_neutral = 128;
};

void PutPicture(uint8_t* out, const PictureReader& p, int32_t row, int32_t width, bool showY,
                bool showUV) {
    const ToWhole whole(p.Colour());
    RunSums s;
    for (int32_t x0 = 0; x0 < width; x0 += kRun) {
        const int32_t n = std::min(kRun, width - x0);
        p.Sums(row, x0, n, showY, showUV, s);
        uint8_t* pixel = out + 3 * ptrdiff_t(x0);
        for (int32_t i = 0; i < n; ++i, pixel += 3) {
            pixel[0] = Limit(whole(s.b[i]));
            pixel[1] = Limit(whole(s.g[i]));
            pixel[2] = Limit(whole(s.r[i]));
        }
    }
}

// Chrominance-only deltas leave Y out, as the 8-bit composition does.
void PutDelta(uint8_t* out, const PictureReader& p, const PictureReader& d, int32_t row,
              int32_t width, const DeepComposeInput& in) {
    const ToWhole whole(p.Colour());
    const int32_t scale = 1 << in.shift;
    RunSums sp, sd;
    for (int32_t x0 = 0; x0 < width; x0 += kRun) {
        const int32_t n = std::min(kRun, width - x0);
        p.Sums(row, x0, n, in.showY, in.showUV, sp);
        d.Sums(row, x0, n, in.showY, in.showUV, sd);
        uint8_t* pixel = out + 3 * ptrdiff_t(x0);
        for (int32_t i = 0; i < n; ++i, pixel += 3) {
            pixel[0] = Limit(whole(sp.b[i] - sd.b[i]) * scale + 128);
            pixel[1] = Limit(whole(sp.g[i] - sd.g[i]) * scale + 128);
            pixel[2] = Limit(whole(sp.r[i] - sd.r[i]) * scale + 128);
        }
    }
}

ComposeRowRange RowsOf(const DeepComposeInput& in) {
    return RowsWithin(in.rowBegin, in.rowEnd, in.primary.height);
}

} // namespace

bool ComposesDeep(const FrameSamples& samples, ColourChoice colour) {
    return samples && samples.native[0] && samples.layout.depth > 8 &&
           PreparedDeepConversion(colour, samples.layout.depth) != nullptr;
}

void ComposeDeep(const DeepComposeInput& in) {
    const int32_t width = in.primary.width, height = in.primary.height;
    const ComposeRowRange rows = RowsOf(in);
    if (!in.showY && !in.showUV) {
        const int32_t pictures = in.dual ? 2 : 1;
        for (int32_t k = rows.begin; k < rows.end; ++k)
            std::memset(in.bits + ptrdiff_t(in.rowPitch) * k, 0, 3 * size_t(width) * pictures);
        return;
    }
    const PictureReader primary(in.primary, in.colour);
    const std::optional<PictureReader> dual =
        in.dual ? std::optional<PictureReader>(std::in_place, in.dual, in.colour) : std::nullopt;
    for (int32_t k = rows.begin; k < rows.end; ++k) {
        // Bitmap row k shows picture row H - 1 - k.
        const int32_t row = height - 1 - k;
        uint8_t* out = in.bits + ptrdiff_t(in.rowPitch) * k;
        PutPicture(out, primary, row, width, in.showY, in.showUV);
        if (!dual) continue;
        if (in.delta)
            PutDelta(out + 3 * ptrdiff_t(width), primary, *dual, row, width, in);
        else
            PutPicture(out + 3 * ptrdiff_t(width), *dual, row, width, in.showY, in.showUV);
    }
}

void ComposeDeepInBands(const DeepComposeInput& in) {
    ComposeInBands(in, RowsOf(in), int64_t(in.primary.width) * (in.dual ? 2 : 1), ComposeDeep);
}
