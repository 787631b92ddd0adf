// The composition with SSSE3, 16 pixels at a time. Every function that uses the instructions
// carries the target attribute, so nothing compiled here runs on a processor without them unless
// the dispatcher chose it.
#include "engine/ComposeSimd.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/ComposeRows.h"

#include <immintrin.h>

#define OSTRAND_SSSE3 __attribute__((target("ssse3")))

namespace {

using compose::Paint;
using compose::Planes;
using V = __m128i;

OSTRAND_SSSE3 inline V Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const V*>(p));
}
OSTRAND_SSSE3 inline V Load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const V*>(p));
}
OSTRAND_SSSE3 inline void Store16(uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<V*>(p), v);
}
OSTRAND_SSSE3 inline V MaskOf(int part, int channel) {
    alignas(16) static constexpr std::array<int8_t, 16> kMasks[3][4] = {
        {compose::SpreadMask(0, 0), compose::SpreadMask(0, 1), compose::SpreadMask(0, 2),
         compose::SpreadMask(0, -1)},
        {compose::SpreadMask(1, 0), compose::SpreadMask(1, 1), compose::SpreadMask(1, 2),
         compose::SpreadMask(1, -1)},
        {compose::SpreadMask(2, 0), compose::SpreadMask(2, 1), compose::SpreadMask(2, 2),
         compose::SpreadMask(2, -1)},
    };
    return _mm_load_si128(
        reinterpret_cast<const V*>(kMasks[part][channel < 0 ? 3 : channel].data()));
}

// 16 pixels of blue, green and red bytes to 48 bytes of the bitmap row.
OSTRAND_SSSE3 inline void StoreBgr(uint8_t* out, V b, V g, V r) {
    for (int part = 0; part < 3; ++part) {
        const V bg = _mm_or_si128(_mm_shuffle_epi8(b, MaskOf(part, 0)),
                                  _mm_shuffle_epi8(g, MaskOf(part, 1)));
        Store16(out + 16 * part, _mm_or_si128(bg, _mm_shuffle_epi8(r, MaskOf(part, 2))));
    }
}

OSTRAND_SSSE3 inline void StoreGrey(uint8_t* out, V grey) {
    for (int part = 0; part < 3; ++part)
        Store16(out + 16 * part, _mm_shuffle_epi8(grey, MaskOf(part, -1)));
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

// The contributions for 16 pixels, split into pixels 0-7 and 8-15.
struct Contribution16 {
    Contribution lo, hi;
};

OSTRAND_SSSE3 inline Contribution TwiceLow(const Contribution& c) {
    return {_mm_unpacklo_epi16(c.b, c.b), _mm_unpacklo_epi16(c.g, c.g),
            _mm_unpacklo_epi16(c.r, c.r)};
}
OSTRAND_SSSE3 inline Contribution TwiceHigh(const Contribution& c) {
    return {_mm_unpackhi_epi16(c.b, c.b), _mm_unpackhi_epi16(c.g, c.g),
            _mm_unpackhi_epi16(c.r, c.r)};
}

template <bool k444>
OSTRAND_SSSE3 inline Contribution16 ContributionsAt(const Planes& p, int32_t c) {
    const V zero = _mm_setzero_si128();
    if constexpr (k444) {
        const V u = Load16(p.u + c);
        const V v = Load16(p.v + c);
        return {ContributionOf(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(v, zero)),
                ContributionOf(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(v, zero))};
    } else {
        // Only the low half is used: the samples serve 2 * 8 pixels.
        const Contribution c16 = ContributionOf(_mm_unpacklo_epi8(Load8(p.u + c / 2), zero),
                                                _mm_unpacklo_epi8(Load8(p.v + c / 2), zero));
        return {c16, c16};
    }
}

// In 4:2:0 each contribution serves two neighbouring pixels.
template <bool k444> OSTRAND_SSSE3 inline Contribution16 Spread(const Contribution16& c) {
    if constexpr (k444)
        return c;
    else
        return {TwiceLow(c.lo), TwiceHigh(c.lo)};
}

template <bool k444>
OSTRAND_SSSE3 inline Contribution16 DeltaContributionsAt(const Planes& p, const Planes& d,
                                                         int32_t c) {
    const Contribution16 cp = ContributionsAt<k444>(p, c);
    const Contribution16 cd = ContributionsAt<k444>(d, c);
    if constexpr (k444)
        return {Minus(cp.lo, cd.lo), Minus(cp.hi, cd.hi)};
    else
        return Spread<k444>({Minus(cp.lo, cd.lo), Minus(cp.lo, cd.lo)});
}

// limited(x) for 16 values in two halves of 16 bits.
OSTRAND_SSSE3 inline V Limited(V lo, V hi) {
    return _mm_packus_epi16(lo, hi);
}

// limited(x * 2^shift + 128). Any x outside -128 ... 127 limits the same as that bound, and the
// bounds shifted by up to 8 still fit 16 bits; the signed pack then limits to -128 ... 127.
OSTRAND_SSSE3 inline V Scaled(V lo, V hi, V shift) {
    const V low = _mm_set1_epi16(-128);
    const V high = _mm_set1_epi16(127);
    lo = _mm_sll_epi16(_mm_min_epi16(_mm_max_epi16(lo, low), high), shift);
    hi = _mm_sll_epi16(_mm_min_epi16(_mm_max_epi16(hi, low), high), shift);
    return _mm_xor_si128(_mm_packs_epi16(lo, hi), _mm_set1_epi8(-128));
}

struct Ssse3 {
    static constexpr int32_t kBlock = 16;

    template <Paint P, bool k444>
    OSTRAND_SSSE3 static void Picture(Planes p, uint8_t* out, int32_t n) {
        const V zero = _mm_setzero_si128();
        for (int32_t c = 0; c < n; c += kBlock, out += 3 * kBlock) {
            if constexpr (P == Paint::Luma) {
                StoreGrey(out, Load16(p.y + c));
            } else {
                V ylo = _mm_set1_epi16(128), yhi = ylo;
                if constexpr (P == Paint::Colour) {
                    const V y = Load16(p.y + c);
                    ylo = _mm_unpacklo_epi8(y, zero);
                    yhi = _mm_unpackhi_epi8(y, zero);
                }
                const Contribution16 k = Spread<k444>(ContributionsAt<k444>(p, c));
                StoreBgr(out, Limited(_mm_add_epi16(ylo, k.lo.b), _mm_add_epi16(yhi, k.hi.b)),
                         Limited(_mm_add_epi16(ylo, k.lo.g), _mm_add_epi16(yhi, k.hi.g)),
                         Limited(_mm_add_epi16(ylo, k.lo.r), _mm_add_epi16(yhi, k.hi.r)));
            }
        }
    }

    template <Paint P, bool k444>
    OSTRAND_SSSE3 static void Delta(Planes p, Planes d, int32_t shift, uint8_t* out, int32_t n) {
        const V zero = _mm_setzero_si128();
        const V count = _mm_cvtsi32_si128(shift);
        for (int32_t c = 0; c < n; c += kBlock, out += 3 * kBlock) {
            V dlo = zero, dhi = zero;
            if constexpr (P != Paint::Chroma) {
                const V yp = Load16(p.y + c);
                const V yd = Load16(d.y + c);
                dlo = _mm_sub_epi16(_mm_unpacklo_epi8(yp, zero), _mm_unpacklo_epi8(yd, zero));
                dhi = _mm_sub_epi16(_mm_unpackhi_epi8(yp, zero), _mm_unpackhi_epi8(yd, zero));
            }
            if constexpr (P == Paint::Luma) {
                StoreGrey(out, Scaled(dlo, dhi, count));
            } else {
                const Contribution16 k = DeltaContributionsAt<k444>(p, d, c);
                StoreBgr(out, Scaled(_mm_add_epi16(dlo, k.lo.b), _mm_add_epi16(dhi, k.hi.b), count),
                         Scaled(_mm_add_epi16(dlo, k.lo.g), _mm_add_epi16(dhi, k.hi.g), count),
                         Scaled(_mm_add_epi16(dlo, k.lo.r), _mm_add_epi16(dhi, k.hi.r), count));
            }
        }
    }
};

} // namespace

void ComposeSsse3(const ComposeInput& in) {
    compose::ComposeRows<Ssse3>(in);
}

#endif
