// The composition with AVX2, 32 pixels at a time. Every function that uses the instructions
// carries the target attribute, so nothing compiled here runs on a processor without them unless
// the dispatcher chose it. The arithmetic stays within each 128-bit lane, where pixels 0-15 and
// 16-31 of a block are handled side by side, their even and odd pixels in separate 16-bit halves
// so that a 4:2:0 chroma sample lines up with both of its pixels; only the stores put the bytes in
// row order.
#include "engine/ComposeSimd.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/ComposeRows.h"

#include <immintrin.h>

#define OSTRAND_AVX2 __attribute__((target("avx2")))

namespace {

using compose::Band;
using compose::Paint;
using V = __m256i;

OSTRAND_AVX2 inline V Load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
}
OSTRAND_AVX2 inline V Widen16(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
OSTRAND_AVX2 inline void Store32(uint8_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<V*>(p), v);
}

// The same spread mask in both lanes.
constexpr std::array<int8_t, 32> LaneMask(int part, int channel, bool paired) {
    const std::array<int8_t, 16> half = compose::SpreadMask(part, channel, paired);
    std::array<int8_t, 32> mask{};
    for (int i = 0; i < 32; ++i)
        mask[i] = half[i % 16];
    return mask;
}

constexpr std::array<int8_t, 32> kBgrMasks[3][3] = {
    {LaneMask(0, 0, true), LaneMask(0, 1, true), LaneMask(0, 2, true)},
    {LaneMask(1, 0, true), LaneMask(1, 1, true), LaneMask(1, 2, true)},
    {LaneMask(2, 0, true), LaneMask(2, 1, true), LaneMask(2, 2, true)},
};
constexpr std::array<int8_t, 32> kGreyMasks[2][3] = {
    {LaneMask(0, -1, false), LaneMask(1, -1, false), LaneMask(2, -1, false)},
    {LaneMask(0, -1, true), LaneMask(1, -1, true), LaneMask(2, -1, true)},
};

OSTRAND_AVX2 inline V Mask(const std::array<int8_t, 32>& m) {
    return _mm256_loadu_si256(reinterpret_cast<const V*>(m.data()));
}

// Each lane holds 48 bytes of output in three parts; the row wants lane 0's parts, then lane 1's.
OSTRAND_AVX2 inline void StoreParts(uint8_t* out, V p0, V p1, V p2) {
    Store32(out, _mm256_permute2x128_si256(p0, p1, 0x20));
    Store32(out + 32, _mm256_permute2x128_si256(p2, p0, 0x30));
    Store32(out + 64, _mm256_permute2x128_si256(p1, p2, 0x31));
}

OSTRAND_AVX2 inline V PartOf(int part, V b, V g, V r) {
    const V bg = _mm256_or_si256(_mm256_shuffle_epi8(b, Mask(kBgrMasks[part][0])),
                                 _mm256_shuffle_epi8(g, Mask(kBgrMasks[part][1])));
    return _mm256_or_si256(bg, _mm256_shuffle_epi8(r, Mask(kBgrMasks[part][2])));
}

// 32 pixels of blue, green and red bytes, paired, to 96 bytes of the bitmap row.
OSTRAND_AVX2 inline void StoreBgr(uint8_t* out, V b, V g, V r) {
    StoreParts(out, PartOf(0, b, g, r), PartOf(1, b, g, r), PartOf(2, b, g, r));
}

OSTRAND_AVX2 inline void StoreGrey(uint8_t* out, V grey, bool paired) {
    const auto& m = kGreyMasks[paired];
    StoreParts(out, _mm256_shuffle_epi8(grey, Mask(m[0])), _mm256_shuffle_epi8(grey, Mask(m[1])),
               _mm256_shuffle_epi8(grey, Mask(m[2])));
}

// The even and the odd bytes of a vector, as 16-bit values.
struct Halves {
    V even, odd;
};

OSTRAND_AVX2 inline Halves Split(V bytes) {
    return {_mm256_and_si256(bytes, _mm256_set1_epi16(0xFF)), _mm256_srli_epi16(bytes, 8)};
}

OSTRAND_AVX2 inline Halves Minus(const Halves& x, const Halves& y) {
    return {_mm256_sub_epi16(x.even, y.even), _mm256_sub_epi16(x.odd, y.odd)};
}

template <const ContributionFormula& F> OSTRAND_AVX2 inline V Magnitude(V a) {
    static_assert(F.whole >= 0 && F.whole <= 2);
    V m = _mm256_mulhi_epu16(a, _mm256_set1_epi16(static_cast<int16_t>(F.fraction)));
    if constexpr (F.whole == 1) m = _mm256_add_epi16(m, a);
    if constexpr (F.whole == 2) m = _mm256_add_epi16(m, _mm256_slli_epi16(a, 1));
    return m;
}

// The table contributions of sixteen chroma sample pairs, as 16-bit values.
struct Contribution {
    V b, g, r;
};

OSTRAND_AVX2 inline Contribution ContributionOf(V u16, V v16) {
    static_assert(!kUtoBFormula.negative && !kVtoRFormula.negative);
    static_assert(kUtoGFormula.negative && kVtoGFormula.negative);
    const V du = _mm256_sub_epi16(u16, _mm256_set1_epi16(128));
    const V dv = _mm256_sub_epi16(v16, _mm256_set1_epi16(128));
    const V au = _mm256_abs_epi16(du);
    const V av = _mm256_abs_epi16(dv);
    const V gu = _mm256_sign_epi16(Magnitude<kUtoGFormula>(au), du);
    const V gv = _mm256_sign_epi16(Magnitude<kVtoGFormula>(av), dv);
    return {_mm256_sign_epi16(Magnitude<kUtoBFormula>(au), du),
            _mm256_sub_epi16(_mm256_setzero_si256(), _mm256_add_epi16(gu, gv)),
            _mm256_sign_epi16(Magnitude<kVtoRFormula>(av), dv)};
}

OSTRAND_AVX2 inline Contribution Minus(const Contribution& x, const Contribution& y) {
    return {_mm256_sub_epi16(x.b, y.b), _mm256_sub_epi16(x.g, y.g), _mm256_sub_epi16(x.r, y.r)};
}

// The differences of the primary and the dual luminance; none in chrominance only.
template <Paint P> OSTRAND_AVX2 inline Halves LumaDifference(const uint8_t* p, const uint8_t* d) {
    if constexpr (P == Paint::Chroma)
        return {_mm256_setzero_si256(), _mm256_setzero_si256()};
    else
        return Minus(Split(Load32(p)), Split(Load32(d)));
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

template <bool k444> OSTRAND_AVX2 inline Chroma<k444> ChromaAt(const Band<1>& band, int32_t c) {
    if constexpr (k444) {
        const Halves hu = Split(Load32(band.u + c));
        const Halves hv = Split(Load32(band.v + c));
        return {ContributionOf(hu.even, hv.even), ContributionOf(hu.odd, hv.odd)};
    } else {
        return {ContributionOf(Widen16(band.u + c / 2), Widen16(band.v + c / 2))};
    }
}

// The differences of the primary and the dual contributions.
template <bool k444>
OSTRAND_AVX2 inline Chroma<k444> DeltaChromaAt(const Band<1>& p, const Band<1>& d, int32_t c) {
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

OSTRAND_AVX2 inline V Limited(V even, V odd) {
    return _mm256_packus_epi16(even, odd);
}

// limited(x * 2^shift + 128). Any x outside -128 ... 127 limits the same as that bound, and the
// bounds shifted by up to 8 still fit 16 bits; the signed pack then limits to -128 ... 127.
OSTRAND_AVX2 inline V Scaled(V even, V odd, __m128i shift) {
    const V low = _mm256_set1_epi16(-128);
    const V high = _mm256_set1_epi16(127);
    even = _mm256_sll_epi16(_mm256_min_epi16(_mm256_max_epi16(even, low), high), shift);
    odd = _mm256_sll_epi16(_mm256_min_epi16(_mm256_max_epi16(odd, low), high), shift);
    return _mm256_xor_si256(_mm256_packs_epi16(even, odd), _mm256_set1_epi8(-128));
}

template <Paint P> OSTRAND_AVX2 inline Halves LumaAt(const uint8_t* y) {
    if constexpr (P == Paint::Chroma)
        return {_mm256_set1_epi16(128), _mm256_set1_epi16(128)};
    else
        return Split(Load32(y));
}

struct Avx2 {
    static constexpr int32_t kBlock = 32;

    template <Paint P, bool k444, int N>
    OSTRAND_AVX2 static void Picture(const Band<N>& band, uint8_t* const (&out)[N], int32_t n) {
        for (int32_t c = 0; c < n; c += kBlock) {
            if constexpr (P == Paint::Luma) {
                for (int r = 0; r < N; ++r)
                    StoreGrey(out[r] + 3 * c, Load32(band.y[r] + c), false);
            } else {
                const Chroma<k444> k = ChromaAt<k444>(ChromaOf(band), c);
                for (int r = 0; r < N; ++r) {
                    const Halves y = LumaAt<P>(band.y[r] + c);
                    StoreBgr(out[r] + 3 * c,
                             Limited(_mm256_add_epi16(y.even, k.even().b),
                                     _mm256_add_epi16(y.odd, k.odd().b)),
                             Limited(_mm256_add_epi16(y.even, k.even().g),
                                     _mm256_add_epi16(y.odd, k.odd().g)),
                             Limited(_mm256_add_epi16(y.even, k.even().r),
                                     _mm256_add_epi16(y.odd, k.odd().r)));
                }
            }
        }
    }

    template <Paint P, bool k444, int N>
    OSTRAND_AVX2 static void Delta(const Band<N>& p, const Band<N>& d, int32_t shift,
                                   uint8_t* const (&out)[N], int32_t n) {
        const __m128i count = _mm_cvtsi32_si128(shift);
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
                             Scaled(_mm256_add_epi16(dy.even, k.even().b),
                                    _mm256_add_epi16(dy.odd, k.odd().b), count),
                             Scaled(_mm256_add_epi16(dy.even, k.even().g),
                                    _mm256_add_epi16(dy.odd, k.odd().g), count),
                             Scaled(_mm256_add_epi16(dy.even, k.even().r),
                                    _mm256_add_epi16(dy.odd, k.odd().r), count));
                }
            }
        }
    }
};

} // namespace

void ComposeAvx2(const ComposeInput& in) {
    compose::ComposeRows<Avx2>(in);
}

#endif
