// The vector row converter, written once for every vector width. `Isa` wraps the instructions of
// one instruction set (UnpackSsse3.cpp, UnpackAvx2.cpp); this kernel holds the algorithm, which is
// the one of ScalarRow (formats/UnpackRows.h), a block of Isa::kBytes samples at a time. ScalarRow
// finishes each row: the samples of a last part block, and the last stored sample of a plane
// whose samples lie apart, so that no block reads past the end of a row.
//
// Samples lying kStep apart are picked by halving: the even samples of a run of kStep * n, twice
// for packed chroma. Deep samples are worked on as 16-bit words; the shown byte is
// min(255, (v + 2^(d-9)) >> (d-8)), the sum taken with saturation, which changes no result.
// A block loads all its words before it stores their native values, so the native row may be the
// stored row itself.
//
// Include this header only inside the instruction set's target region (engine/TargetRegion.h),
// after formats/UnpackRows.h. Isa provides, for vectors V of Isa::kBytes bytes, every function
// keeping the samples in row order whatever lanes the instructions work in:
//   Load(p), Store(p, v), Set16(x), And, Or, Slli16<n>, Srli16<n>, AddsU16, SubsU16, Sub16,
//   a shift count: type Count, CountOf(shift), ShiftRight16(v, count),
//   PackUs16(a, b) (the 16-bit values of a then b as bytes, saturated),
//   EvenWords(a, b) (the even 16-bit words of a then b), Doubled(v) (.first, .second: each byte
//   of v twice).
#pragma once

#include "formats/UnpackRows.h"

namespace unpack {

template <class Isa> struct VectorUnpack {
    using V = typename Isa::V;
    static constexpr int32_t kBlock = Isa::kBytes; // samples per block

    // The constants of a sample rule, once per row.
    struct Constants {
        typename Isa::Count down, toByte;
        V max, rounding;
        explicit Constants(const SampleRule& r)
            : down(Isa::CountOf(r.down)), toByte(Isa::CountOf(r.toByte)),
              max(Isa::Set16(static_cast<int16_t>(r.max))),
              rounding(Isa::Set16(static_cast<int16_t>(r.rounding))) {}
    };

    static V EvenBytes(V a, V b) {
        const V low = Isa::Set16(0x00FF);
        return Isa::PackUs16(Isa::And(a, low), Isa::And(b, low));
    }

    // The bytes at p, p + kStep, p + 2 * kStep, ...: one vector of them.
    template <int kStep> static V PickBytes(const uint8_t* p) {
        if constexpr (kStep == 1)
            return Isa::Load(p);
        else
            return EvenBytes(PickBytes<kStep / 2>(p), PickBytes<kStep / 2>(p + kStep / 2 * kBlock));
    }

    // The words at p, p + kStep words, ...: one vector of them.
    template <int kStep> static V PickWords(const uint8_t* p) {
        if constexpr (kStep == 1)
            return Isa::Load(p);
        else
            return Isa::EvenWords(PickWords<kStep / 2>(p),
                                  PickWords<kStep / 2>(p + kStep / 2 * kBlock));
    }

    // The native values of stored words: in the machine's order, shifted down, limited.
    template <bool kBigEndian> static V Native(V words, const Constants& k) {
        if constexpr (kBigEndian)
            words = Isa::Or(Isa::template Slli16<8>(words), Isa::template Srli16<8>(words));
        const V v = Isa::ShiftRight16(words, k.down);
        return Isa::Sub16(v, Isa::SubsU16(v, k.max)); // the unsigned minimum
    }

    static V Narrowed(V native, const Constants& k) {
        return Isa::ShiftRight16(Isa::AddsU16(native, k.rounding), k.toByte);
    }

    template <int kRepeat> static void StoreShown(uint8_t* out, V bytes) {
        if constexpr (kRepeat == 1) {
            Isa::Store(out, bytes);
        } else {
            const auto doubled = Isa::Doubled(bytes);
            Isa::Store(out, doubled.first);
            Isa::Store(out + kBlock, doubled.second);
        }
    }

    // One block: kBlock samples from `src`, kBlock * kRepeat bytes to `out`, kBlock values to
    // `native` when kNative.
    template <int kBytes, bool kBigEndian, int kStep, int kRepeat, bool kNative>
    static void Block(const uint8_t* src, const Constants& k, uint8_t* out, uint16_t* native) {
        if constexpr (kBytes == 1) {
            StoreShown<kRepeat>(out, PickBytes<kStep>(src));
        } else {
            const V low = Native<kBigEndian>(PickWords<kStep>(src), k);
            const V high = Native<kBigEndian>(PickWords<kStep>(src + kStep * kBlock), k);
            if constexpr (kNative) {
                Isa::Store(reinterpret_cast<uint8_t*>(native), low);
                Isa::Store(reinterpret_cast<uint8_t*>(native) + kBlock, high);
            }
            StoreShown<kRepeat>(out, Isa::PackUs16(Narrowed(low, k), Narrowed(high, k)));
        }
    }

    template <int kBytes, bool kBigEndian, int kStep, int kRepeat> struct Row {
        using Reference = ScalarRow<kBytes, kBigEndian, kStep, kRepeat>;

        static void Convert(const uint8_t* src, int32_t n, const SampleRule& rule, uint8_t* out,
                            int32_t shown, uint16_t* native) {
            // A block reads kStep * kBlock samples from its first one: for samples lying apart,
            // past its last sample by up to kStep - 1 of them.
            const int32_t blocks = std::min(shown / kRepeat, kStep > 1 ? n - 1 : n);
            int32_t i = 0;
            if (blocks >= kBlock) {
                const Constants k(rule);
                if (native)
                    i = Blocks<true>(src, blocks, k, out, native);
                else
                    i = Blocks<false>(src, blocks, k, out, native);
            }
            Reference::Convert(src + ptrdiff_t(i) * kStep * kBytes, n - i, rule,
                               out + ptrdiff_t(i) * kRepeat, shown - i * kRepeat,
                               native ? native + i : nullptr);
        }

    private:
        // Whole blocks within the first `samples`; returns the samples done.
        template <bool kNative>
        static int32_t Blocks(const uint8_t* src, int32_t samples, const Constants& k, uint8_t* out,
                              uint16_t* native) {
            int32_t i = 0;
            for (; i + kBlock <= samples; i += kBlock)
                Block<kBytes, kBigEndian, kStep, kRepeat, kNative>(
                    src + ptrdiff_t(i) * kStep * kBytes, k, out + ptrdiff_t(i) * kRepeat,
                    kNative ? native + i : nullptr);
            return i;
        }
    };
};

} // namespace unpack
