// The composition with AVX2, 32 pixels at a time. Every function that uses the instructions
// carries the target attribute, so nothing compiled here runs on a processor without them unless
// the dispatcher chose it. The arithmetic stays within each 128-bit lane, where pixels 0-15 and
// 16-31 of a block are handled side by side; only the stores put the lanes in row order.
#include "engine/ComposeSimd.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/ComposeRows.h"

#include <immintrin.h>

#define OSTRAND_AVX2 __attribute__((target("avx2")))

namespace {

using compose::Paint;
using compose::Planes;
using V = __m256i;

OSTRAND_AVX2 inline V Load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
}
OSTRAND_AVX2 inline __m128i Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
OSTRAND_AVX2 inline void Store32(uint8_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<V*>(p), v);
}

// The same spread mask in both lanes.
constexpr std::array<int8_t, 32> LaneMask(int part, int channel) {
    const std::array<int8_t, 16> half = compose::SpreadMask(part, channel);
    std::array<int8_t, 32> mask{};
    for (int i = 0; i < 32; ++i)
        mask[i] = half[i % 16];
    return mask;
}

OSTRAND_AVX2 inline V MaskOf(int part, int channel) {
    alignas(32) static constexpr std::array<int8_t, 32> kMasks[3][4] = {
        {LaneMask(0, 0), LaneMask(0, 1), LaneMask(0, 2), LaneMask(0, -1)},
        {LaneMask(1, 0), LaneMask(1, 1), LaneMask(1, 2), LaneMask(1, -1)},
        {LaneMask(2, 0), LaneMask(2, 1), LaneMask(2, 2), LaneMask(2, -1)},
    };
    return _mm256_load_si256(
        reinterpret_cast<const V*>(kMasks[part][channel < 0 ? 3 : channel].data()));
}

// Each lane holds 48 bytes of output in three parts; the row wants lane 0's parts, then lane 1's.
OSTRAND_AVX2 inline void StoreParts(uint8_t* out, V p0, V p1, V p2) {
    Store32(out, _mm256_permute2x128_si256(p0, p1, 0x20));
    Store32(out + 32, _mm256_permute2x128_si256(p2, p0, 0x30));
    Store32(out + 64, _mm256_permute2x128_si256(p1, p2, 0x31));
}

OSTRAND_AVX2 inline V PartOf(int part, V b, V g, V r) {
    const V bg = _mm256_or_si256(_mm256_shuffle_epi8(b, MaskOf(part, 0)),
                                 _mm256_shuffle_epi8(g, MaskOf(part, 1)));
    return _mm256_or_si256(bg, _mm256_shuffle_epi8(r, MaskOf(part, 2)));
}

// 32 pixels of blue, green and red bytes to 96 bytes of the bitmap row.
OSTRAND_AVX2 inline void StoreBgr(uint8_t* out, V b, V g, V r) {
    StoreParts(out, PartOf(0, b, g, r), PartOf(1, b, g, r), PartOf(2, b, g, r));
}

OSTRAND_AVX2 inline void StoreGrey(uint8_t* out, V grey) {
    StoreParts(out, _mm256_shuffle_epi8(grey, MaskOf(0, -1)),
               _mm256_shuffle_epi8(grey, MaskOf(1, -1)), _mm256_shuffle_epi8(grey, MaskOf(2, -1)));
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

// The contributions for 32 pixels: lo for pixels 0-7 and 16-23, hi for 8-15 and 24-31, the
// layout in which the bytes of a block unpack to 16 bits.
struct Contribution32 {
    Contribution lo, hi;
};

OSTRAND_AVX2 inline Contribution TwiceLow(const Contribution& c) {
    return {_mm256_unpacklo_epi16(c.b, c.b), _mm256_unpacklo_epi16(c.g, c.g),
            _mm256_unpacklo_epi16(c.r, c.r)};
}
OSTRAND_AVX2 inline Contribution TwiceHigh(const Contribution& c) {
    return {_mm256_unpackhi_epi16(c.b, c.b), _mm256_unpackhi_epi16(c.g, c.g),
            _mm256_unpackhi_epi16(c.r, c.r)};
}

// In 4:2:0 the 16 samples of a block, in order, are spread over two neighbouring pixels each.
template <bool k444>
OSTRAND_AVX2 inline Contribution32 ContributionsAt(const Planes& p, int32_t c) {
    const V zero = _mm256_setzero_si256();
    if constexpr (k444) {
        const V u = Load32(p.u + c);
        const V v = Load32(p.v + c);
        return {ContributionOf(_mm256_unpacklo_epi8(u, zero), _mm256_unpacklo_epi8(v, zero)),
                ContributionOf(_mm256_unpackhi_epi8(u, zero), _mm256_unpackhi_epi8(v, zero))};
    } else {
        // Only the low half is used: the samples serve 2 * 16 pixels.
        const Contribution c16 = ContributionOf(_mm256_cvtepu8_epi16(Load16(p.u + c / 2)),
                                                _mm256_cvtepu8_epi16(Load16(p.v + c / 2)));
        return {c16, c16};
    }
}

template <bool k444> OSTRAND_AVX2 inline Contribution32 Spread(const Contribution32& c) {
    if constexpr (k444)
        return c;
    else
        return {TwiceLow(c.lo), TwiceHigh(c.lo)};
}

template <bool k444>
OSTRAND_AVX2 inline Contribution32 DeltaContributionsAt(const Planes& p, const Planes& d,
                                                        int32_t c) {
    const Contribution32 cp = ContributionsAt<k444>(p, c);
    const Contribution32 cd = ContributionsAt<k444>(d, c);
    if constexpr (k444)
        return {Minus(cp.lo, cd.lo), Minus(cp.hi, cd.hi)};
    else
        return Spread<k444>({Minus(cp.lo, cd.lo), Minus(cp.lo, cd.lo)});
}

OSTRAND_AVX2 inline V Limited(V lo, V hi) {
    return _mm256_packus_epi16(lo, hi);
}

// limited(x * 2^shift + 128). Any x outside -128 ... 127 limits the same as that bound, and the
// bounds shifted by up to 8 still fit 16 bits; the signed pack then limits to -128 ... 127.
OSTRAND_AVX2 inline V Scaled(V lo, V hi, __m128i shift) {
    const V low = _mm256_set1_epi16(-128);
    const V high = _mm256_set1_epi16(127);
    lo = _mm256_sll_epi16(_mm256_min_epi16(_mm256_max_epi16(lo, low), high), shift);
    hi = _mm256_sll_epi16(_mm256_min_epi16(_mm256_max_epi16(hi, low), high), shift);
    return _mm256_xor_si256(_mm256_packs_epi16(lo, hi), _mm256_set1_epi8(-128));
}

struct Avx2 {
    static constexpr int32_t kBlock = 32;

    template <Paint P, bool k444>
    OSTRAND_AVX2 static void Picture(Planes p, uint8_t* out, int32_t n) {
        const V zero = _mm256_setzero_si256();
        for (int32_t c = 0; c < n; c += kBlock, out += 3 * kBlock) {
            if constexpr (P == Paint::Luma) {
                StoreGrey(out, Load32(p.y + c));
            } else {
                V ylo = _mm256_set1_epi16(128), yhi = ylo;
                if constexpr (P == Paint::Colour) {
                    const V y = Load32(p.y + c);
                    ylo = _mm256_unpacklo_epi8(y, zero);
                    yhi = _mm256_unpackhi_epi8(y, zero);
                }
                const Contribution32 k = Spread<k444>(ContributionsAt<k444>(p, c));
                StoreBgr(out, Limited(_mm256_add_epi16(ylo, k.lo.b), _mm256_add_epi16(yhi, k.hi.b)),
                         Limited(_mm256_add_epi16(ylo, k.lo.g), _mm256_add_epi16(yhi, k.hi.g)),
                         Limited(_mm256_add_epi16(ylo, k.lo.r), _mm256_add_epi16(yhi, k.hi.r)));
            }
        }
    }

    template <Paint P, bool k444>
    OSTRAND_AVX2 static void Delta(Planes p, Planes d, int32_t shift, uint8_t* out, int32_t n) {
        const V zero = _mm256_setzero_si256();
        const __m128i count = _mm_cvtsi32_si128(shift);
        for (int32_t c = 0; c < n; c += kBlock, out += 3 * kBlock) {
            V dlo = zero, dhi = zero;
            if constexpr (P != Paint::Chroma) {
                const V yp = Load32(p.y + c);
                const V yd = Load32(d.y + c);
                dlo = _mm256_sub_epi16(_mm256_unpacklo_epi8(yp, zero),
                                       _mm256_unpacklo_epi8(yd, zero));
                dhi = _mm256_sub_epi16(_mm256_unpackhi_epi8(yp, zero),
                                       _mm256_unpackhi_epi8(yd, zero));
            }
            if constexpr (P == Paint::Luma) {
                StoreGrey(out, Scaled(dlo, dhi, count));
            } else {
                const Contribution32 k = DeltaContributionsAt<k444>(p, d, c);
                StoreBgr(
                    out,
                    Scaled(_mm256_add_epi16(dlo, k.lo.b), _mm256_add_epi16(dhi, k.hi.b), count),
                    Scaled(_mm256_add_epi16(dlo, k.lo.g), _mm256_add_epi16(dhi, k.hi.g), count),
                    Scaled(_mm256_add_epi16(dlo, k.lo.r), _mm256_add_epi16(dhi, k.hi.r), count));
            }
        }
    }
};

} // namespace

void ComposeAvx2(const ComposeInput& in) {
    compose::ComposeRows<Avx2>(in);
}

#endif
