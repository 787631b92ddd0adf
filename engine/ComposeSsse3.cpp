// The composition with SSSE3, 16 pixels at a time. Every function that uses the instructions
// carries the target attribute, so nothing compiled here runs on a processor without them unless
// the dispatcher chose it. The even and the odd pixels of a block are handled in separate 16-bit
// halves, so that a 4:2:0 chroma sample lines up with both of its pixels; only the stores put
// the bytes in row order.
#include "engine/ComposeSimd.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/ComposeRows.h"

#include <immintrin.h>

#define OSTRAND_SSSE3 __attribute__((target("ssse3")))

namespace {

using compose::Band;
using compose::Paint;
using V = __m128i;

OSTRAND_SSSE3 inline V Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const V*>(p));
}
OSTRAND_SSSE3 inline V Widen8(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const V*>(p)), _mm_setzero_si128());
}
OSTRAND_SSSE3 inline void Store16(uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<V*>(p), v);
}

constexpr std::array<int8_t, 16> kBgrMasks[3][3] = {
    {compose::SpreadMask(0, 0, true), compose::SpreadMask(0, 1, true),
     compose::SpreadMask(0, 2, true)},
    {compose::SpreadMask(1, 0, true), compose::SpreadMask(1, 1, true),
     compose::SpreadMask(1, 2, true)},
    {compose::SpreadMask(2, 0, true), compose::SpreadMask(2, 1, true),
     compose::SpreadMask(2, 2, true)},
};
constexpr std::array<int8_t, 16> kGreyMasks[2][3] = {
    {compose::SpreadMask(0, -1, false), compose::SpreadMask(1, -1, false),
     compose::SpreadMask(2, -1, false)},
    {compose::SpreadMask(0, -1, true), compose::SpreadMask(1, -1, true),
     compose::SpreadMask(2, -1, true)},
};

OSTRAND_SSSE3 inline V Mask(const std::array<int8_t, 16>& m) {
    return _mm_loadu_si128(reinterpret_cast<const V*>(m.data()));
}

OSTRAND_SSSE3 inline V PartOf(int part, V b, V g, V r) {
    const V bg = _mm_or_si128(_mm_shuffle_epi8(b, Mask(kBgrMasks[part][0])),
                              _mm_shuffle_epi8(g, Mask(kBgrMasks[part][1])));
    return _mm_or_si128(bg, _mm_shuffle_epi8(r, Mask(kBgrMasks[part][2])));
}

// 16 pixels of blue, green and red bytes, paired, to 48 bytes of the bitmap row.
OSTRAND_SSSE3 inline void StoreBgr(uint8_t* out, V b, V g, V r) {
    for (int part = 0; part < 3; ++part)
        Store16(out + 16 * part, PartOf(part, b, g, r));
}

OSTRAND_SSSE3 inline void StoreGrey(uint8_t* out, V grey, bool paired) {
    for (int part = 0; part < 3; ++part)
        Store16(out + 16 * part, _mm_shuffle_epi8(grey, Mask(kGreyMasks[paired][part])));
}

// The even and the odd bytes of a vector, as 16-bit values.
struct Halves {
    V even, odd;
};

OSTRAND_SSSE3 inline Halves Split(V bytes) {
    return {_mm_and_si128(bytes, _mm_set1_epi16(0xFF)), _mm_srli_epi16(bytes, 8)};
}

OSTRAND_SSSE3 inline Halves Minus(const Halves& x, const Halves& y) {
    return {_mm_sub_epi16(x.even, y.even), _mm_sub_epi16(x.odd, y.odd)};
}

template <const ContributionFormula& F> OSTRAND_SSSE3 inline V Magnitude(V a) {
    static_assert(F.whole >= 0 && F.whole <= 2);
    V m = _mm_mulhi_epu16(a, _mm_set1_epi16(static_cast<int16_t>(F.fraction)));
    if constexpr (F.whole == 1) m = _mm_add_epi16(m, a);
    if constexpr (F.whole == 2) m = _mm_add_epi16(m, _mm_slli_epi16(a, 1));
    return m;
}

// The table contributions of eight chroma sample pairs, as 16-bit values.
struct Contribution {
    V b, g, r;
};

OSTRAND_SSSE3 inline Contribution ContributionOf(V u16, V v16) {
    static_assert(!kUtoBFormula.negative && !kVtoRFormula.negative);
    static_assert(kUtoGFormula.negative && kVtoGFormula.negative);
    const V du = _mm_sub_epi16(u16, _mm_set1_epi16(128));
    const V dv = _mm_sub_epi16(v16, _mm_set1_epi16(128));
    const V au = _mm_abs_epi16(du);
    const V av = _mm_abs_epi16(dv);
    const V gu = _mm_sign_epi16(Magnitude<kUtoGFormula>(au), du);
    const V gv = _mm_sign_epi16(Magnitude<kVtoGFormula>(av), dv);
    return {_mm_sign_epi16(Magnitude<kUtoBFormula>(au), du),
            _mm_sub_epi16(_mm_setzero_si128(), _mm_add_epi16(gu, gv)),
            _mm_sign_epi16(Magnitude<kVtoRFormula>(av), dv)};
}

OSTRAND_SSSE3 inline Contribution Minus(const Contribution& x, const Contribution& y) {
    return {_mm_sub_epi16(x.b, y.b), _mm_sub_epi16(x.g, y.g), _mm_sub_epi16(x.r, y.r)};
}

// The differences of the primary and the dual luminance; none in chrominance only.
template <Paint P> OSTRAND_SSSE3 inline Halves LumaDifference(const uint8_t* p, const uint8_t* d) {
    if constexpr (P == Paint::Chroma)
        return {_mm_setzero_si128(), _mm_setzero_si128()};
    else
        return Minus(Split(Load16(p)), Split(Load16(d)));
}

// The contributions for the even and the odd pixels of a block. In 4:2:0 both pixels of a pair
// take the same sample, so one set serves both.
template <bool k444> struct Chroma;

template <> struct Chroma<false> {
    Contribution both;
    const Contribution& even() const { return both; }
    const Contribution& odd() const { return both; }
};

template <> struct Chroma<true> {
    Contribution evenPixels, oddPixels;
    const Contribution& even() const { return evenPixels; }
    const Contribution& odd() const { return oddPixels; }
};

template <bool k444> OSTRAND_SSSE3 inline Chroma<k444> ChromaAt(const Band<1>& band, int32_t c) {
    if constexpr (k444) {
        const Halves hu = Split(Load16(band.u + c));
        const Halves hv = Split(Load16(band.v + c));
        return {ContributionOf(hu.even, hv.even), ContributionOf(hu.odd, hv.odd)};
    } else {
        return {ContributionOf(Widen8(band.u + c / 2), Widen8(band.v + c / 2))};
    }
}

// The differences of the primary and the dual contributions.
template <bool k444>
OSTRAND_SSSE3 inline Chroma<k444> DeltaChromaAt(const Band<1>& p, const Band<1>& d, int32_t c) {
    const Chroma<k444> cp = ChromaAt<k444>(p, c);
    const Chroma<k444> cd = ChromaAt<k444>(d, c);
    if constexpr (k444)
        return {Minus(cp.evenPixels, cd.evenPixels), Minus(cp.oddPixels, cd.oddPixels)};
    else
        return {Minus(cp.both, cd.both)};
}

// The chroma planes of a band, which all its rows share.
template <int N> Band<1> ChromaOf(const Band<N>& band) {
    return {{band.y[0]}, band.u, band.v};
}

OSTRAND_SSSE3 inline V Limited(V even, V odd) {
    return _mm_packus_epi16(even, odd);
}

// limited(x * 2^shift + 128). Any x outside -128 ... 127 limits the same as that bound, and the
// bounds shifted by up to 8 still fit 16 bits; the signed pack then limits to -128 ... 127.
OSTRAND_SSSE3 inline V Scaled(V even, V odd, V shift) {
    const V low = _mm_set1_epi16(-128);
    const V high = _mm_set1_epi16(127);
    even = _mm_sll_epi16(_mm_min_epi16(_mm_max_epi16(even, low), high), shift);
    odd = _mm_sll_epi16(_mm_min_epi16(_mm_max_epi16(odd, low), high), shift);
    return _mm_xor_si128(_mm_packs_epi16(even, odd), _mm_set1_epi8(-128));
}

template <Paint P> OSTRAND_SSSE3 inline Halves LumaAt(const uint8_t* y) {
    if constexpr (P == Paint::Chroma)
        return {_mm_set1_epi16(128), _mm_set1_epi16(128)};
    else
        return Split(Load16(y));
}

struct Ssse3 {
    static constexpr int32_t kBlock = 16;

    template <Paint P, bool k444, int N>
    OSTRAND_SSSE3 static void Picture(const Band<N>& band, uint8_t* const (&out)[N], int32_t n) {
        for (int32_t c = 0; c < n; c += kBlock) {
            if constexpr (P == Paint::Luma) {
                for (int r = 0; r < N; ++r)
                    StoreGrey(out[r] + 3 * c, Load16(band.y[r] + c), false);
            } else {
                const Chroma<k444> k = ChromaAt<k444>(ChromaOf(band), c);
                for (int r = 0; r < N; ++r) {
                    const Halves y = LumaAt<P>(band.y[r] + c);
                    StoreBgr(
                        out[r] + 3 * c,
                        Limited(_mm_add_epi16(y.even, k.even().b), _mm_add_epi16(y.odd, k.odd().b)),
                        Limited(_mm_add_epi16(y.even, k.even().g), _mm_add_epi16(y.odd, k.odd().g)),
                        Limited(_mm_add_epi16(y.even, k.even().r),
                                _mm_add_epi16(y.odd, k.odd().r)));
                }
            }
        }
    }

    template <Paint P, bool k444, int N>
    OSTRAND_SSSE3 static void Delta(const Band<N>& p, const Band<N>& d, int32_t shift,
                                    uint8_t* const (&out)[N], int32_t n) {
        const V count = _mm_cvtsi32_si128(shift);
        for (int32_t c = 0; c < n; c += kBlock) {
            if constexpr (P == Paint::Luma) {
                for (int r = 0; r < N; ++r) {
                    const Halves dy = LumaDifference<P>(p.y[r] + c, d.y[r] + c);
                    StoreGrey(out[r] + 3 * c, Scaled(dy.even, dy.odd, count), true);
                }
            } else {
                const Chroma<k444> k = DeltaChromaAt<k444>(ChromaOf(p), ChromaOf(d), c);
                for (int r = 0; r < N; ++r) {
                    const Halves dy = LumaDifference<P>(p.y[r] + c, d.y[r] + c);
                    StoreBgr(out[r] + 3 * c,
                             Scaled(_mm_add_epi16(dy.even, k.even().b),
                                    _mm_add_epi16(dy.odd, k.odd().b), count),
                             Scaled(_mm_add_epi16(dy.even, k.even().g),
                                    _mm_add_epi16(dy.odd, k.odd().g), count),
                             Scaled(_mm_add_epi16(dy.even, k.even().r),
                                    _mm_add_epi16(dy.odd, k.odd().r), count));
                }
            }
        }
    }
};

} // namespace

void ComposeSsse3(const ComposeInput& in) {
    compose::ComposeRows<Ssse3>(in);
}

#endif
