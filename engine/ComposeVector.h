// The vector composition, written once for every vector width and both sample sizes. `Isa` wraps
// the instructions of one instruction set (ComposeSsse3.cpp, ComposeAvx2.cpp); this kernel holds
// the algorithm. A block's pixels are handled in two 16-bit halves. Of 8-bit samples (T uint8_t)
// the halves are the even and the odd pixels, so that a 4:2:0 chroma sample lines up with both of
// its pixels; only the stores put the bytes in row order. Samples of 9 to 16 bits (T uint16_t,
// the native samples of deep files) already take 16-bit lanes: the halves are the first and the
// second eight pixels of each 128-bit lane, and the contributions of a shared chroma sample are
// computed once and then spread to both of its pixels. Wider vectors work in 128-bit lanes side
// by side, each lane as one 16-pixel block would.
//
// The colour tables are computed, not looked up, by the formulas of the conversion's form
// (colour/ColourConversion.h). A pixel is the sum of a luminance part and a chroma contribution,
// which is computed once for the pixels that share a chroma sample; the luminance offset rides on
// the contribution. At 8 bits the luminance part is whole (in limited range one multiply per half),
// and a contribution is rounded once, so that a sum is only added and limited; in the form Scaled
// of deep samples each sum is made whole by a shift, the half that rounds it riding on the offsets.
// Deep samples are first moved to the top of 16 bits, where the formulas of every depth meet those
// of 8 bits.
//
// Include this header only inside the instruction set's target region (engine/TargetRegion.h),
// after engine/ComposeRows.h, so that every function here is compiled for the instructions it
// uses. Isa provides, for vectors V of Isa::kBytes bytes:
//   Load(p), LoadWidened(p) (kBytes / 2 bytes to 16-bit lanes, in lane order), LoadAtTop(p)
//   (the same bytes to the top of 16-bit lanes), Store(p, v),
//   LoadWords(p, half) (the 16-bit words of pixels half * 8 to half * 8 + 7 of each 128-bit lane
//   of a block of kBytes pixels), StoreParts(out, p0, p1, p2) (three vectors of spread bytes to
//   3 * kBytes bytes of a row), Set16(x), Set8(x), Zero(), And, Or, Xor, Add16, AddS16 (signed,
//   saturating), Sub16, MulhiU16, Abs16, Sign16, Min16, Max16, Srli16<n>, Srai16<n>,
//   Slli16<n>, PackUs16, PackS16, UnpackLo16, UnpackHi16, Shuffle8 (the last three within each
//   128-bit lane), and a shift count: type Count, CountOf(shift), ShiftLeft16(v, count).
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

template <class Isa, class T = uint8_t> struct VectorKernel {
    using V = typename Isa::V;
    using Sample = T;
    static constexpr int32_t kBlock = Isa::kBytes;
    static constexpr bool kWords = sizeof(T) == 2;
    static_assert(sizeof(T) == 1 || kWords);
    // Whether the halves are the even and the odd pixels.
    static constexpr bool kPaired = !kWords;

    // The two halves of a block as 16-bit values: the even and the odd pixels of 8-bit samples,
    // the first and the second eight pixels of each lane of deep ones.
    struct Halves {
        V even, odd;
    };

    // The even and the odd bytes of a vector.
    static Halves Split(V bytes) {
        return {Isa::And(bytes, Isa::Set16(0xFF)), Isa::template Srli16<8>(bytes)};
    }

    static Halves Minus(const Halves& x, const Halves& y) {
        return {Isa::Sub16(x.even, y.even), Isa::Sub16(x.odd, y.odd)};
    }

    static V Mask(const LaneMaskBytes<kBlock>& m) {
        return Isa::Load(reinterpret_cast<const uint8_t*>(m.data()));
    }

    static V PartOf(int part, V b, V g, V r) {
        const auto& masks = kBgrMasks<kBlock, kPaired>[part];
        const V bg = Isa::Or(Isa::Shuffle8(b, Mask(masks[0])), Isa::Shuffle8(g, Mask(masks[1])));
        return Isa::Or(bg, Isa::Shuffle8(r, Mask(masks[2])));
    }

    // A block of blue, green and red bytes, in the order of the halves, to 3 * kBlock bytes of
    // the bitmap row.
    static void StoreBgr(uint8_t* out, V b, V g, V r) {
        Isa::StoreParts(out, PartOf(0, b, g, r), PartOf(1, b, g, r), PartOf(2, b, g, r));
    }

    static void StoreGrey(uint8_t* out, V grey, bool paired) {
        const auto& m = kGreyMasks<kBlock>[paired];
        Isa::StoreParts(out, Isa::Shuffle8(grey, Mask(m[0])), Isa::Shuffle8(grey, Mask(m[1])),
                        Isa::Shuffle8(grey, Mask(m[2])));
    }

    // A channel's offset with the luminance offset on it, and the half that rounds the
    // contributions one by one, or each sum of the form Scaled.
    static int16_t ChannelOffset(const ColourConversion& c, int32_t own) {
        return int16_t(c.lumaOffset + own + c.round);
    }

    // The luminance offset as a grey picture takes it: whole where the luminance part is, with
    // the half that rounds each sum in the form Scaled.
    static int16_t GreyOffset(const ColourConversion& c) {
        return int16_t(HasWholeParts(c.form) ? WholeOf(c, c.lumaOffset) : c.lumaOffset + c.round);
    }

    // The luminance part of the middle of the range of samples (128, or its deep equal at the
    // top of 16 bits), without the offset.
    static int16_t NeutralLuma(const ColourConversion& c) {
        switch (c.form) {
        case ConversionForm::Limited:
        case ConversionForm::Scaled:
            return int16_t(LumaProductOf(c, 1 << (c.depth - 1)));
        default:
            return 128;
        }
    }

    // The constants of a conversion, once per call.
    struct Constants {
        V vToR, uToG, vToG, uToB;    // the magnitudes of the contribution factors
        V round;                     // a half, in the fixed point of the sums
        V offset;                    // the luminance offset
        V offsetR, offsetG, offsetB; // each channel's, with the luminance offset (ChannelOffset)
        V lumaScale;
        V neutral;                 // NeutralLuma
        typename Isa::Count toTop; // moves a deep sample to the top of 16 bits
        explicit Constants(const ColourConversion& c)
            : vToR(Isa::Set16(c.kVtoR)), uToG(Isa::Set16(int16_t(-c.kUtoG))),
              vToG(Isa::Set16(int16_t(-c.kVtoG))), uToB(Isa::Set16(c.kUtoB)),
              round(Isa::Set16(int16_t(c.round))), offset(Isa::Set16(GreyOffset(c))),
              offsetR(Isa::Set16(ChannelOffset(c, c.offsetR))),
              offsetG(Isa::Set16(ChannelOffset(c, c.offsetG))),
              offsetB(Isa::Set16(ChannelOffset(c, c.offsetB))), lumaScale(Isa::Set16(c.lumaScale)),
              neutral(Isa::Set16(NeutralLuma(c))), toTop(Isa::CountOf(16 - c.depth)) {}
    };

    static V LoadAt(const T* p) { return Isa::Load(reinterpret_cast<const uint8_t*>(p)); }

    // The deep samples of one half of a block, at the top of 16 bits.
    static V WordsAtTop(const Constants& k, const T* p, int half) {
        return Isa::ShiftLeft16(Isa::LoadWords(p, half), k.toTop);
    }

    // Chroma samples in 16-bit lanes as the formulas take them: less the centre of their range
    // for the built-in ones, at the top of 16 bits for the others (8-bit samples are loaded
    // there: ChromaAtTop).
    template <ConversionForm C> static V Centred(const Constants& k, V samples) {
        if constexpr (kWords) {
            static_assert(C == ConversionForm::Scaled, "deep samples take the form Scaled");
            return Isa::ShiftLeft16(samples, k.toTop);
        } else {
            static_assert(C == ConversionForm::Builtin);
            return Isa::Sub16(samples, Isa::Set16(128));
        }
    }

    // The even and the odd bytes of a vector at the top of 16-bit lanes.
    static Halves AtTop(V bytes) {
        return {Isa::template Slli16<8>(bytes), Isa::And(bytes, Isa::Set16(int16_t(0xFF00)))};
    }

    template <const ContributionFormula& F> static V Magnitude(V a) {
        static_assert(F.whole >= 0 && F.whole <= 2);
        V m = Isa::MulhiU16(a, Isa::Set16(static_cast<int16_t>(F.fraction)));
        if constexpr (F.whole == 1) m = Isa::Add16(m, a);
        if constexpr (F.whole == 2) m = Isa::Add16(m, Isa::Add16(a, a));
        return m;
    }

    // The contributions of kBlock / 2 chroma sample pairs to blue, green and red, as 16-bit
    // values: whole for the built-in tables, in fixed point for the others.
    struct Contribution {
        V b, g, r;
    };

    // The contributions of samples as the formulas take them (Centred), each channel's offset
    // on them in the forms Full and Scaled.
    template <ConversionForm C> static Contribution ContributionOf(const Constants& k, V du, V dv) {
        if constexpr (C == ConversionForm::Builtin) {
            static_assert(!kUtoBFormula.negative && !kVtoRFormula.negative);
            static_assert(kUtoGFormula.negative && kVtoGFormula.negative);
            const V au = Isa::Abs16(du);
            const V av = Isa::Abs16(dv);
            const V gu = Isa::Sign16(Magnitude<kUtoGFormula>(au), du);
            const V gv = Isa::Sign16(Magnitude<kVtoGFormula>(av), dv);
            return {Isa::Sign16(Magnitude<kUtoBFormula>(au), du),
                    Isa::Sub16(Isa::Zero(), Isa::Add16(gu, gv)),
                    Isa::Sign16(Magnitude<kVtoRFormula>(av), dv)};
        } else {
            // (AtTop(i) * |k|) >> 16 with the sign of k, and the offsets.
            const V green = Isa::Add16(Isa::MulhiU16(du, k.uToG), Isa::MulhiU16(dv, k.vToG));
            return {Isa::Add16(Isa::MulhiU16(du, k.uToB), k.offsetB), Isa::Sub16(k.offsetG, green),
                    Isa::Add16(Isa::MulhiU16(dv, k.vToR), k.offsetR)};
        }
    }

    // The contributions of the chroma samples of a block, shared by pairs of pixels, spread to
    // the two halves of deep pixels.
    static V SpreadTo(int half, V x) {
        return half == 0 ? Isa::UnpackLo16(x, x) : Isa::UnpackHi16(x, x);
    }

    static Contribution SpreadTo(int half, const Contribution& x) {
        return {SpreadTo(half, x.b), SpreadTo(half, x.g), SpreadTo(half, x.r)};
    }

    static Contribution Plus(const Contribution& x, V a) {
        return {Isa::Add16(x.b, a), Isa::Add16(x.g, a), Isa::Add16(x.r, a)};
    }

    static Contribution Minus(const Contribution& x, const Contribution& y) {
        return {Isa::Sub16(x.b, y.b), Isa::Sub16(x.g, y.g), Isa::Sub16(x.r, y.r)};
    }

    static V Whole(V fixed) { return Isa::template Srai16<kFractionBits>(fixed); }

    static Contribution Whole(const Contribution& x) {
        return {Whole(x.b), Whole(x.g), Whole(x.r)};
    }

    // At 8 bits the luminance part is whole, and a contribution is rounded once for the pixels
    // that share it: the half that rounds it rides on its offset, but in a difference of
    // contributions (delta mode), where the offsets cancel, it is added again. Deep sums are
    // rounded to whole pixel by pixel.
    template <ConversionForm C, bool kDifference>
    static Contribution Prepared(const Constants& k, const Contribution& x) {
        static_assert(HasWholeParts(C), "only 8-bit contributions are rounded");
        if constexpr (kDifference)
            return Whole(Plus(x, k.round));
        else
            return Whole(x);
    }

    // A channel of a pixel from its luminance part and its prepared contribution, which in the
    // form Scaled carries the half that rounds the sum. A sum of the form Scaled, in fine units,
    // may pass the bounds of 16 bits where it lies far outside the output's (in delta mode above
    // all): it saturates there, and limits the same.
    template <ConversionForm C> static V Sum(V luma, V contribution) {
        if constexpr (C == ConversionForm::Scaled)
            return Whole(Isa::AddS16(luma, contribution));
        else
            return Isa::Add16(luma, contribution);
    }

    // A difference of luminance parts in whole output units.
    template <ConversionForm C> static V LumaSum(const Constants& k, V difference) {
        if constexpr (C == ConversionForm::Scaled)
            return Sum<C>(difference, k.round);
        else
            return difference;
    }

    // The luminance parts of the two halves of a block, without the offset: as stored, or the
    // product of the samples at the top of 16 bits and the luminance scale, in whole output steps
    // in the form Limited (the bytes go to the top of their lanes as cheaply as they are split)
    // and in fixed point in the form Scaled.
    template <ConversionForm C> static Halves LumaPartsOf(const Constants& k, const T* y) {
        if constexpr (kWords) {
            static_assert(C == ConversionForm::Scaled, "deep samples take the form Scaled");
            return {Isa::MulhiU16(WordsAtTop(k, y, 0), k.lumaScale),
                    Isa::MulhiU16(WordsAtTop(k, y, 1), k.lumaScale)};
        } else if constexpr (C == ConversionForm::Limited) {
            const Halves top = AtTop(Isa::Load(y));
            return {Isa::MulhiU16(top.even, k.lumaScale), Isa::MulhiU16(top.odd, k.lumaScale)};
        } else {
            static_assert(C != ConversionForm::Scaled, "8-bit samples never take the form Scaled");
            return Split(Isa::Load(y));
        }
    }

    // The luminance parts of a block; in chrominance only, those of the middle standing in for Y.
    template <Paint P, ConversionForm C> static Halves LumaAt(const Constants& k, const T* y) {
        if constexpr (P == Paint::Chroma) {
            return {k.neutral, k.neutral};
        } else {
            return LumaPartsOf<C>(k, y);
        }
    }

    // The differences of the primary and the dual luminance; none in chrominance only.
    template <Paint P, ConversionForm C>
    static Halves LumaDifference(const Constants& k, const T* p, const T* d) {
        if constexpr (P == Paint::Chroma)
            return {Isa::Zero(), Isa::Zero()};
        else
            return Minus(LumaAt<P, C>(k, p), LumaAt<P, C>(k, d));
    }

    // The contributions a block's pixels take: one set for both halves of 8-bit 4:2:0, where
    // they line up, one set per half otherwise.
    template <bool k444> using Chroma = BlockChroma<Contribution, k444 || kWords>;
    // The contributions of a block's chroma samples: one set per half in 4:4:4, one set of the
    // samples shared by pairs of pixels otherwise.
    template <bool k444> using RawChroma = BlockChroma<Contribution, k444>;

    // The contributions of a block, as they stand.
    template <ConversionForm C, bool k444>
    static RawChroma<k444> RawChromaAt(const Constants& k, const Band<1, T>& band, int32_t c) {
        if constexpr (kWords && k444) {
            return {ContributionOf<C>(k, Centred<C>(k, Isa::LoadWords(band.u + c, 0)),
                                      Centred<C>(k, Isa::LoadWords(band.v + c, 0))),
                    ContributionOf<C>(k, Centred<C>(k, Isa::LoadWords(band.u + c, 1)),
                                      Centred<C>(k, Isa::LoadWords(band.v + c, 1)))};
        } else if constexpr (kWords) {
            return {ContributionOf<C>(k, Centred<C>(k, LoadAt(band.u + c / 2)),
                                      Centred<C>(k, LoadAt(band.v + c / 2)))};
        } else if constexpr (k444 && C == ConversionForm::Builtin) {
            const Halves hu = Split(Isa::Load(band.u + c));
            const Halves hv = Split(Isa::Load(band.v + c));
            return {ContributionOf<C>(k, Centred<C>(k, hu.even), Centred<C>(k, hv.even)),
                    ContributionOf<C>(k, Centred<C>(k, hu.odd), Centred<C>(k, hv.odd))};
        } else if constexpr (k444) {
            const Halves hu = AtTop(Isa::Load(band.u + c));
            const Halves hv = AtTop(Isa::Load(band.v + c));
            return {ContributionOf<C>(k, hu.even, hv.even), ContributionOf<C>(k, hu.odd, hv.odd)};
        } else if constexpr (C == ConversionForm::Builtin) {
            return {ContributionOf<C>(k, Centred<C>(k, Isa::LoadWidened(band.u + c / 2)),
                                      Centred<C>(k, Isa::LoadWidened(band.v + c / 2)))};
        } else {
            return {ContributionOf<C>(k, Isa::LoadAtTop(band.u + c / 2),
                                      Isa::LoadAtTop(band.v + c / 2))};
        }
    }

    // Prepared contributions of a block's chroma samples as its pixels take them.
    template <bool k444> static Chroma<k444> Spread(const RawChroma<k444>& x) {
        if constexpr (kWords && !k444)
            return {SpreadTo(0, x.both), SpreadTo(1, x.both)};
        else
            return x;
    }

    template <ConversionForm C, bool k444>
    static Chroma<k444> ChromaAt(const Constants& k, const Band<1, T>& band, int32_t c) {
        const RawChroma<k444> raw = RawChromaAt<C, k444>(k, band, c);
        // The contributions are ready as they stand but at 8 bits. (Passing them through a copy
        // copies them in a way that made the compiler spill them to memory.)
        if constexpr (HasWholeParts(C) && k444)
            return {Prepared<C, false>(k, raw.evenPixels), Prepared<C, false>(k, raw.oddPixels)};
        else if constexpr (HasWholeParts(C))
            return Spread<k444>({Prepared<C, false>(k, raw.both)});
        else if constexpr (kWords && !k444)
            return Spread<k444>(raw);
        else
            return raw;
    }

    // The differences of the primary and the dual contributions, prepared.
    template <ConversionForm C, bool k444>
    static Chroma<k444> DeltaChromaAt(const Constants& k, const Band<1, T>& p, const Band<1, T>& d,
                                      int32_t c) {
        const RawChroma<k444> cp = RawChromaAt<C, k444>(k, p, c);
        const RawChroma<k444> cd = RawChromaAt<C, k444>(k, d, c);
        if constexpr (HasWholeParts(C) && k444)
            return {Prepared<C, true>(k, Minus(cp.evenPixels, cd.evenPixels)),
                    Prepared<C, true>(k, Minus(cp.oddPixels, cd.oddPixels))};
        else if constexpr (HasWholeParts(C))
            return Spread<k444>({Prepared<C, true>(k, Minus(cp.both, cd.both))});
        else if constexpr (k444)
            return {Plus(Minus(cp.evenPixels, cd.evenPixels), k.round),
                    Plus(Minus(cp.oddPixels, cd.oddPixels), k.round)};
        else
            return Spread<k444>({Plus(Minus(cp.both, cd.both), k.round)});
    }

    // The chroma planes of a band, which all its rows share.
    template <int N> static Band<1, T> ChromaOf(const Band<N, T>& band) {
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

    // A grey picture: Y as stored, or its luminance in the forms Limited and Scaled.
    template <ConversionForm C, int N>
    static void Grey(const Constants& k, const Band<N, T>& band, uint8_t* const (&out)[N],
                     int32_t c) {
        for (int r = 0; r < N; ++r) {
            if constexpr (C != ConversionForm::Builtin) {
                const Halves y = LumaAt<Paint::Luma, C>(k, band.y[r] + c);
                StoreGrey(out[r] + 3 * c,
                          Limited(Sum<C>(y.even, k.offset), Sum<C>(y.odd, k.offset)), kPaired);
            } else {
                static_assert(!kWords, "deep samples take the form Scaled");
                StoreGrey(out[r] + 3 * c, Isa::Load(band.y[r] + c), false);
            }
        }
    }

    template <Paint P, ConversionForm C, bool k444, int N>
    static void Picture(const ColourConversion& colour, const Band<N, T>& band,
                        uint8_t* const (&out)[N], int32_t n) {
        const Constants k(colour);
        for (int32_t c = 0; c < n; c += kBlock) {
            if constexpr (P == Paint::Luma) {
                Grey<C, N>(k, band, out, c);
            } else {
                const Chroma<k444> ch = ChromaAt<C, k444>(k, ChromaOf(band), c);
                for (int r = 0; r < N; ++r) {
                    const Halves y = LumaAt<P, C>(k, band.y[r] + c);
                    StoreBgr(out[r] + 3 * c,
                             Limited(Sum<C>(y.even, ch.even().b), Sum<C>(y.odd, ch.odd().b)),
                             Limited(Sum<C>(y.even, ch.even().g), Sum<C>(y.odd, ch.odd().g)),
                             Limited(Sum<C>(y.even, ch.even().r), Sum<C>(y.odd, ch.odd().r)));
                }
            }
        }
    }

    template <Paint P, ConversionForm C, bool k444, int N>
    static void Delta(const ColourConversion& colour, const Band<N, T>& p, const Band<N, T>& d,
                      int32_t shift, uint8_t* const (&out)[N], int32_t n) {
        const Constants k(colour);
        const typename Isa::Count count = Isa::CountOf(shift);
        for (int32_t c = 0; c < n; c += kBlock) {
            if constexpr (P == Paint::Luma) {
                for (int r = 0; r < N; ++r) {
                    const Halves dy = LumaDifference<P, C>(k, p.y[r] + c, d.y[r] + c);
                    StoreGrey(out[r] + 3 * c,
                              Scaled(LumaSum<C>(k, dy.even), LumaSum<C>(k, dy.odd), count),
                              kPaired);
                }
            } else {
                const Chroma<k444> ch = DeltaChromaAt<C, k444>(k, ChromaOf(p), ChromaOf(d), c);
                for (int r = 0; r < N; ++r) {
                    const Halves dy = LumaDifference<P, C>(k, p.y[r] + c, d.y[r] + c);
                    StoreBgr(
                        out[r] + 3 * c,
                        Scaled(Sum<C>(dy.even, ch.even().b), Sum<C>(dy.odd, ch.odd().b), count),
                        Scaled(Sum<C>(dy.even, ch.even().g), Sum<C>(dy.odd, ch.odd().g), count),
                        Scaled(Sum<C>(dy.even, ch.even().r), Sum<C>(dy.odd, ch.odd().r), count));
                }
            }
        }
    }
};

} // namespace compose
