// The vector composition, written once for every vector width. `Isa` wraps the instructions of
// one instruction set (ComposeSsse3.cpp, ComposeAvx2.cpp); this kernel holds the algorithm. The
// even and the odd pixels of a block are handled in separate 16-bit halves, so that a 4:2:0
// chroma sample lines up with both of its pixels; only the stores put the bytes in row order.
// Wider vectors work in 128-bit lanes side by side, each lane as one 16-pixel block would.
//
// Include this header only inside the instruction set's target region (engine/TargetRegion.h),
// after engine/ComposeRows.h, so that every function here is compiled for the instructions it
// uses. Isa provides, for vectors V of Isa::kBytes bytes:
//   Load(p), LoadWidened(p) (kBytes / 2 bytes to 16-bit lanes, in lane order), Store(p, v),
//   StoreParts(out, p0, p1, p2) (three vectors of spread bytes to 3 * kBytes bytes of a row),
//   Set16(x), Set8(x), Zero(), And, Or, Xor, Add16, Sub16, MulhiU16, Abs16, Sign16, Min16,
//   Max16, SrliByte16 (each 16-bit lane shifted right by 8), PackUs16, PackS16, Shuffle8 (within
//   each 128-bit lane), and a shift count: type Count, CountOf(shift), ShiftLeft16(v, count).
#pragma once

#include "engine/ComposeRows.h"
#include "engine/ComposeSimd.h"

namespace compose {

// The contributions C for the even and the odd pixels of a block. In 4:2:0 both pixels of a pair
// take the same sample, so one set serves both.
template <class C, bool k444> struct BlockChroma;

template <class C> struct BlockChroma<C, false> {
    C both;
    const C& even() const { return both; }
    const C& odd() const { return both; }
};

template <class C> struct BlockChroma<C, true> {
    C evenPixels, oddPixels;
    const C& even() const { return evenPixels; }
    const C& odd() const { return oddPixels; }
};

template <class Isa> struct VectorKernel {
    using V = typename Isa::V;
    static constexpr int32_t kBlock = Isa::kBytes;

    // The even and the odd bytes of a vector, as 16-bit values.
    struct Halves {
        V even, odd;
    };

    static Halves Split(V bytes) {
        return {Isa::And(bytes, Isa::Set16(0xFF)), Isa::SrliByte16(bytes)};
    }

    static Halves Minus(const Halves& x, const Halves& y) {
        return {Isa::Sub16(x.even, y.even), Isa::Sub16(x.odd, y.odd)};
    }

    static V Mask(const LaneMaskBytes<kBlock>& m) {
        return Isa::Load(reinterpret_cast<const uint8_t*>(m.data()));
    }

    static V PartOf(int part, V b, V g, V r) {
        const auto& masks = kBgrMasks<kBlock>[part];
        const V bg = Isa::Or(Isa::Shuffle8(b, Mask(masks[0])), Isa::Shuffle8(g, Mask(masks[1])));
        return Isa::Or(bg, Isa::Shuffle8(r, Mask(masks[2])));
    }

    // A block of blue, green and red bytes, paired, to 3 * kBlock bytes of the bitmap row.
    static void StoreBgr(uint8_t* out, V b, V g, V r) {
        Isa::StoreParts(out, PartOf(0, b, g, r), PartOf(1, b, g, r), PartOf(2, b, g, r));
    }

    static void StoreGrey(uint8_t* out, V grey, bool paired) {
        const auto& m = kGreyMasks<kBlock>[paired];
        Isa::StoreParts(out, Isa::Shuffle8(grey, Mask(m[0])), Isa::Shuffle8(grey, Mask(m[1])),
                        Isa::Shuffle8(grey, Mask(m[2])));
    }

    template <const ContributionFormula& F> static V Magnitude(V a) {
        static_assert(F.whole >= 0 && F.whole <= 2);
        V m = Isa::MulhiU16(a, Isa::Set16(static_cast<int16_t>(F.fraction)));
        if constexpr (F.whole == 1) m = Isa::Add16(m, a);
        if constexpr (F.whole == 2) m = Isa::Add16(m, Isa::Add16(a, a));
        return m;
    }

    // The table contributions of kBlock / 2 chroma sample pairs, as 16-bit values.
    struct Contribution {
        V b, g, r;
    };

    static Contribution ContributionOf(V u16, V v16) {
        static_assert(!kUtoBFormula.negative && !kVtoRFormula.negative);
        static_assert(kUtoGFormula.negative && kVtoGFormula.negative);
        const V du = Isa::Sub16(u16, Isa::Set16(128));
        const V dv = Isa::Sub16(v16, Isa::Set16(128));
        const V au = Isa::Abs16(du);
        const V av = Isa::Abs16(dv);
        const V gu = Isa::Sign16(Magnitude<kUtoGFormula>(au), du);
        const V gv = Isa::Sign16(Magnitude<kVtoGFormula>(av), dv);
        return {Isa::Sign16(Magnitude<kUtoBFormula>(au), du),
                Isa::Sub16(Isa::Zero(), Isa::Add16(gu, gv)),
                Isa::Sign16(Magnitude<kVtoRFormula>(av), dv)};
    }

    static Contribution Minus(const Contribution& x, const Contribution& y) {
        return {Isa::Sub16(x.b, y.b), Isa::Sub16(x.g, y.g), Isa::Sub16(x.r, y.r)};
    }

    // The differences of the primary and the dual luminance; none in chrominance only.
    template <Paint P> static Halves LumaDifference(const uint8_t* p, const uint8_t* d) {
        if constexpr (P == Paint::Chroma)
            return {Isa::Zero(), Isa::Zero()};
        else
            return Minus(Split(Isa::Load(p)), Split(Isa::Load(d)));
    }

    template <bool k444> using Chroma = BlockChroma<Contribution, k444>;

    template <bool k444> static Chroma<k444> ChromaAt(const Band<1>& band, int32_t c) {
        if constexpr (k444) {
            const Halves hu = Split(Isa::Load(band.u + c));
            const Halves hv = Split(Isa::Load(band.v + c));
            return {ContributionOf(hu.even, hv.even), ContributionOf(hu.odd, hv.odd)};
        } else {
            return {
                ContributionOf(Isa::LoadWidened(band.u + c / 2), Isa::LoadWidened(band.v + c / 2))};
        }
    }

    // The differences of the primary and the dual contributions.
    template <bool k444>
    static Chroma<k444> DeltaChromaAt(const Band<1>& p, const Band<1>& d, int32_t c) {
        const Chroma<k444> cp = ChromaAt<k444>(p, c);
        const Chroma<k444> cd = ChromaAt<k444>(d, c);
        if constexpr (k444)
            return {Minus(cp.evenPixels, cd.evenPixels), Minus(cp.oddPixels, cd.oddPixels)};
        else
            return {Minus(cp.both, cd.both)};
    }

    // The chroma planes of a band, which all its rows share.
    template <int N> static Band<1> ChromaOf(const Band<N>& band) {
        return {{band.y[0]}, band.u, band.v};
    }

    static V Limited(V even, V odd) { return Isa::PackUs16(even, odd); }

    // limited(x * 2^shift + 128). Any x outside -128 ... 127 limits the same as that bound, and
    // the bounds shifted by up to 8 still fit 16 bits; the signed pack then limits to -128 ... 127.
    static V Scaled(V even, V odd, typename Isa::Count shift) {
        const V low = Isa::Set16(-128);
        const V high = Isa::Set16(127);
        even = Isa::ShiftLeft16(Isa::Min16(Isa::Max16(even, low), high), shift);
        odd = Isa::ShiftLeft16(Isa::Min16(Isa::Max16(odd, low), high), shift);
        return Isa::Xor(Isa::PackS16(even, odd), Isa::Set8(-128));
    }

    template <Paint P> static Halves LumaAt(const uint8_t* y) {
        if constexpr (P == Paint::Chroma)
            return {Isa::Set16(128), Isa::Set16(128)};
        else
            return Split(Isa::Load(y));
    }

    template <Paint P, bool k444, int N>
    static void Picture(const Band<N>& band, uint8_t* const (&out)[N], int32_t n) {
        for (int32_t c = 0; c < n; c += kBlock) {
            if constexpr (P == Paint::Luma) {
                for (int r = 0; r < N; ++r)
                    StoreGrey(out[r] + 3 * c, Isa::Load(band.y[r] + c), false);
            } else {
                const Chroma<k444> k = ChromaAt<k444>(ChromaOf(band), c);
                for (int r = 0; r < N; ++r) {
                    const Halves y = LumaAt<P>(band.y[r] + c);
                    StoreBgr(out[r] + 3 * c,
                             Limited(Isa::Add16(y.even, k.even().b), Isa::Add16(y.odd, k.odd().b)),
                             Limited(Isa::Add16(y.even, k.even().g), Isa::Add16(y.odd, k.odd().g)),
                             Limited(Isa::Add16(y.even, k.even().r), Isa::Add16(y.odd, k.odd().r)));
                }
            }
        }
    }

    template <Paint P, bool k444, int N>
    static void Delta(const Band<N>& p, const Band<N>& d, int32_t shift, uint8_t* const (&out)[N],
                      int32_t n) {
        const typename Isa::Count count = Isa::CountOf(shift);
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
                             Scaled(Isa::Add16(dy.even, k.even().b), Isa::Add16(dy.odd, k.odd().b),
                                    count),
                             Scaled(Isa::Add16(dy.even, k.even().g), Isa::Add16(dy.odd, k.odd().g),
                                    count),
                             Scaled(Isa::Add16(dy.even, k.even().r), Isa::Add16(dy.odd, k.odd().r),
                                    count));
                }
            }
        }
    }
};

} // namespace compose
