#include "engine/ComposeDeep.h"

#include "colour/DeepConversions.h"
#include "engine/ComposeBands.h"
#include "engine/ComposeSimd.h"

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
    const ColourConversion c;
    int32_t operator()(int32_t fixed) const { return WholeOf(c, fixed); }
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

// The fixed-point parts of deep samples, by the formulas of their conversion.
struct FormulaParts {
    ColourConversion c;
    int32_t Luma(int32_t y) const { return ScaledLumaOf(c, y); }
    int32_t VtoR(int32_t v) const { return VtoROf(c, v); }
    int32_t UtoG(int32_t u) const { return UtoGOf(c, u); }
    int32_t VtoG(int32_t v) const { return VtoGOf(c, v); }
    int32_t UtoB(int32_t u) const { return UtoBOf(c, u); }
};

// The fixed-point parts of 8-bit samples, from the tables of their conversion.
struct TableParts {
    const ColourConversion& c;
    int32_t Luma(int32_t y) const { return c.luma[y]; }
    int32_t VtoR(int32_t v) const { return c.vToR[v]; }
    int32_t UtoG(int32_t u) const { return c.uToG[u]; }
    int32_t VtoG(int32_t v) const { return c.vToG[v]; }
    int32_t UtoB(int32_t u) const { return c.uToB[u]; }
};

// The samples of one picture and the conversion that takes them, native or 8-bit.
class PictureReader {
public:
    // A picture of a frame: native where its samples are deep, else its 8-bit frame.
    PictureReader(const FrameSamples& s, ColourChoice colour) {
        const ColourConversion* deep = DeepConversionOf(colour, s.layout.depth);
        m_deep = ComposesDeep(s, colour) && deep;
        m_colour = m_deep ? deep : &ConversionOf(colour);
        if (m_deep) {
            m_shiftX = s.chromaWidth > 0 ? s.layout.chromaShiftX : 0;
            m_shiftY = s.chromaHeight > 0 ? s.layout.chromaShiftY : 0;
            m_hasChroma = s.chromaWidth > 0;
            std::copy_n(s.native, 3, m_native);
        } else {
            m_shiftX = s.shownChromaWidth < s.width ? 1 : 0;
            m_shiftY = s.shownChromaHeight < s.height ? 1 : 0;
            std::copy_n(s.shown, 3, m_shown);
        }
        std::copy_n(m_deep ? s.nativeStride : s.shownStride, 3, m_strides);
        m_neutral = m_deep ? int32_t(1) << (s.layout.depth - 1) : 128;
    }

    // A picture of native samples as the vector compositions take them.
    PictureReader(const NativePicture& p, const NativeComposeInput& in)
        : m_colour(in.colour), m_deep(true), m_hasChroma(in.hasChroma), m_shiftX(in.chromaShiftX),
          m_shiftY(in.chromaShiftY), m_neutral(int32_t(1) << (in.colour->depth - 1)) {
        std::copy_n(p.planes, 3, m_native);
        std::copy_n(p.strides, 3, m_strides);
    }

    const ColourConversion& Colour() const { return *m_colour; }

    // The sums of pixels [x0, x0 + n) of picture row `row`; in chrominance only the middle of the
    // range of samples stands in for Y, in luminance only the sums are the luminance alone.
    void Sums(int32_t row, int32_t x0, int32_t n, bool showY, bool showUV, RunSums& out) const {
        if (m_deep)
            SumsOf(RowOf(m_native, row), FormulaParts{*m_colour}, x0, n, showY, showUV, out);
        else
            SumsOf(RowOf(m_shown, row), TableParts{*m_colour}, x0, n, showY, showUV, out);
    }

private:
    template <class T> SampleRow<T> RowOf(const T* const (&planes)[3], int32_t row) const {
        const int32_t chromaRow = row >> m_shiftY;
        return {planes[0] + ptrdiff_t(row) * m_strides[0],
                planes[1] + ptrdiff_t(chromaRow) * m_strides[1],
                planes[2] + ptrdiff_t(chromaRow) * m_strides[2]};
    }

    template <class T, class Parts>
    void SumsOf(const SampleRow<T>& s, const Parts parts, int32_t x0, int32_t n, bool showY,
                bool showUV, RunSums& out) const {
        const int32_t neutral = parts.Luma(m_neutral);
        for (int32_t i = 0; i < n; ++i)
            out.r[i] = out.g[i] = out.b[i] = showY ? parts.Luma(s.y[x0 + i]) : neutral;
        if (!showUV || !m_hasChroma) return;
        // The pixels that share a chroma sample take its contributions once; runs start on a
        // multiple of kRun, so every group starts within its run.
        const int32_t shiftX = m_shiftX, group = 1 << shiftX;
        for (int32_t i = 0; i < n; i += group) {
            const int32_t cx = (x0 + i) >> shiftX;
            const int32_t u = s.u[cx], v = s.v[cx];
            const int32_t r = parts.VtoR(v), g = parts.UtoG(u) + parts.VtoG(v), b = parts.UtoB(u);
            for (int32_t j = i; j < std::min(n, i + group); ++j) {
                out.r[j] += r;
                out.g[j] += g;
                out.b[j] += b;
            }
        }
    }

    const ColourConversion* m_colour = nullptr;
    const uint8_t* m_shown[3] = {};
    const uint16_t* m_native[3] = {};
    int32_t m_strides[3] = {};
    bool m_deep = false, m_hasChroma = true;
    int32_t m_shiftX = 0, m_shiftY = 0, m_neutral = 128;
};

// What a composition shows of its pictures, wherever their samples come from.
struct Showing {
    int32_t width, height;
    ComposeRowRange rows;
    bool showY, showUV, delta;
    int32_t shift;
    uint8_t* bits;
    int32_t rowPitch;
};

void PutPicture(uint8_t* out, const PictureReader& p, int32_t row, const Showing& in) {
    const ToWhole whole{p.Colour()};
    RunSums s;
    for (int32_t x0 = 0; x0 < in.width; x0 += kRun) {
        const int32_t n = std::min(kRun, in.width - x0);
        p.Sums(row, x0, n, in.showY, in.showUV, s);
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
              const Showing& in) {
    const ToWhole whole{p.Colour()};
    const int32_t scale = 1 << in.shift;
    RunSums sp, sd;
    for (int32_t x0 = 0; x0 < in.width; x0 += kRun) {
        const int32_t n = std::min(kRun, in.width - x0);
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

// The rows of the range, one pixel at a time.
void ComposeRowsOf(const Showing& in, const PictureReader& primary,
                   const std::optional<PictureReader>& dual) {
    const int32_t pictures = dual ? 2 : 1;
    for (int32_t k = in.rows.begin; k < in.rows.end; ++k) {
        uint8_t* out = in.bits + ptrdiff_t(in.rowPitch) * k;
        if (!in.showY && !in.showUV) {
            std::memset(out, 0, 3 * size_t(in.width) * pictures);
            continue;
        }
        // Bitmap row k shows picture row H - 1 - k.
        const int32_t row = in.height - 1 - k;
        PutPicture(out, primary, row, in);
        if (!dual) continue;
        if (in.delta)
            PutDelta(out + 3 * ptrdiff_t(in.width), primary, *dual, row, in);
        else
            PutPicture(out + 3 * ptrdiff_t(in.width), *dual, row, in);
    }
}

ComposeRowRange RowsOf(const DeepComposeInput& in) {
    return RowsWithin(in.rowBegin, in.rowEnd, in.primary.height);
}

Showing ShowingOf(const DeepComposeInput& in) {
    return {in.primary.width, in.primary.height, RowsOf(in), in.showY,   in.showUV,
            in.delta,         in.shift,          in.bits,    in.rowPitch};
}

// Whether the pictures are deep alike, with chroma shared by at most two pixels each way.
bool ShapedAlike(const FrameSamples& a, const FrameSamples& b) {
    const PixelLayout &x = a.layout, &y = b.layout;
    return a.width == b.width && a.height == b.height && x.depth == y.depth &&
           x.chromaShiftX == y.chromaShiftX && x.chromaShiftY == y.chromaShiftY &&
           (a.chromaWidth > 0) == (b.chromaWidth > 0) && a.chromaWidth == b.chromaWidth;
}

NativePicture NativeOf(const FrameSamples& s) {
    NativePicture p;
    std::copy_n(s.native, 3, p.planes);
    std::copy_n(s.nativeStride, 3, p.strides);
    return p;
}

} // namespace

bool ComposesDeep(const FrameSamples& samples, ColourChoice colour) {
    return samples && samples.native[0] && samples.layout.depth > 8 &&
           DeepConversionOf(colour, samples.layout.depth) != nullptr;
}

std::optional<NativeComposeInput> NativeInputOf(const DeepComposeInput& in) {
    const FrameSamples& s = in.primary;
    if ((!in.showY && !in.showUV) || !ComposesDeep(s, in.colour)) return std::nullopt;
    if (in.dual && !(ComposesDeep(in.dual, in.colour) && ShapedAlike(s, in.dual)))
        return std::nullopt;
    if (s.layout.chromaShiftX > 1 || s.layout.chromaShiftY > 1) return std::nullopt;
    const bool hasChroma = s.chromaWidth > 0 && s.chromaHeight > 0;
    // Chrominance only of pictures without chroma is the grey of the middle sample.
    if (!hasChroma && !in.showY) return std::nullopt;
    NativeComposeInput n;
    n.primary = NativeOf(s);
    n.hasDual = bool(in.dual);
    if (n.hasDual) n.dual = NativeOf(in.dual);
    n.width = s.width;
    n.height = s.height;
    n.chromaShiftX = hasChroma ? s.layout.chromaShiftX : 0;
    n.chromaShiftY = hasChroma ? s.layout.chromaShiftY : 0;
    n.chromaWidth = s.chromaWidth;
    n.hasChroma = hasChroma;
    n.showY = in.showY;
    n.showUV = in.showUV;
    n.delta = in.delta;
    n.shift = std::clamp(in.shift, 0, kMaxDeltaShift);
    n.colour = DeepConversionOf(in.colour, s.layout.depth);
    n.bits = in.bits;
    n.rowPitch = in.rowPitch;
    n.rowBegin = in.rowBegin;
    n.rowEnd = in.rowEnd;
    return n;
}

void ComposeNativeScalar(const NativeComposeInput& in) {
    const Showing showing{in.width, in.height, RowsWithin(in.rowBegin, in.rowEnd, in.height),
                          in.showY, in.showUV, in.delta,
                          in.shift, in.bits,   in.rowPitch};
    const PictureReader primary(in.primary, in);
    const std::optional<PictureReader> dual =
        in.hasDual ? std::optional<PictureReader>(std::in_place, in.dual, in) : std::nullopt;
    ComposeRowsOf(showing, primary, dual);
}

void ComposeDeep(const DeepComposeInput& in) {
    if (const std::optional<NativeComposeInput> native = NativeInputOf(in))
        FastestNativeCompose()(*native);
    else
        ComposeDeepScalar(in);
}

void ComposeDeepScalar(const DeepComposeInput& in) {
    const PictureReader primary(in.primary, in.colour);
    const std::optional<PictureReader> dual =
        in.dual ? std::optional<PictureReader>(std::in_place, in.dual, in.colour) : std::nullopt;
    ComposeRowsOf(ShowingOf(in), primary, dual);
}

void ComposeDeepInBands(const DeepComposeInput& in) {
    ComposeInBands(in, RowsOf(in), int64_t(in.primary.width) * (in.dual ? 2 : 1), ComposeDeep);
}
