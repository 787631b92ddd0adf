// The row converter of the unpacking, in its plain C++ form: the reference that every vector form
// (formats/UnpackVector.h) must match byte for byte, and the one that finishes their rows.
//
// A row of one plane is n stored samples kStep samples apart (2 in an interleaved chroma plane or
// a packed Y, 4 in packed chroma), each shown kRepeat times (the last one fewer when the shown
// width is odd), and kept as a native value when the native row is given. The native row may be the
// stored row itself (planar words of the machine's order, nothing shifted): each word is read
// before its native value is written over it.
#pragma once

#include "formats/PixelLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace unpack {

// How a stored sample becomes its native value and its shown byte.
struct SampleRule {
    int32_t down = 0;      // right shift of the stored word (p010le: 6)
    uint32_t max = 255;    // values above are limited to it
    int32_t toByte = 0;    // d - 8
    uint32_t rounding = 0; // 2^(d-9), or 0 for 8 bits
};

inline SampleRule RuleOf(const PixelLayout& layout) {
    SampleRule rule;
    rule.down = layout.highBits ? 16 - layout.depth : 0;
    rule.max = layout.MaxSample();
    rule.toByte = layout.depth - 8;
    rule.rounding = layout.depth > 8 ? 1u << (layout.depth - 9) : 0;
    return rule;
}

// What a row converter is specialised for.
struct RowKind {
    int32_t bytes = 1; // of a stored sample: 1 or 2
    bool bigEndian = false;
    int32_t step = 1;   // samples from one stored sample of the plane to the next: 1, 2 or 4
    int32_t repeat = 1; // shown bytes per sample: 1, or 2 for a 4:2:x plane shown as 4:4:4
};

using RowFunction = void (*)(const uint8_t* src, int32_t n, const SampleRule& rule, uint8_t* out,
                             int32_t shown, uint16_t* native);

template <int kBytes, bool kBigEndian, int kStep, int kRepeat> struct ScalarRow {
    static void Convert(const uint8_t* src, int32_t n, const SampleRule& rule,
                        uint8_t* __restrict out, int32_t shown, uint16_t* native) {
        if (native)
            Run<true>(src, n, rule, out, shown, native);
        else
            Run<false>(src, n, rule, out, shown, native);
    }

private:
    template <bool kNative>
    static void Run(const uint8_t* src, int32_t n, const SampleRule& rule, uint8_t* __restrict out,
                    int32_t shown, uint16_t* native) {
        // Local copies: the compiler need not reload them after every store.
        const int32_t down = rule.down, toByteShift = rule.toByte;
        const uint32_t max = rule.max, rounding = rule.rounding;
        const auto value = [&](int32_t i) -> uint32_t {
            const uint8_t* s = src + ptrdiff_t(i) * kStep * kBytes;
            if constexpr (kBytes == 1) {
                return s[0];
            } else {
                const uint32_t word =
                    kBigEndian ? (uint32_t(s[0]) << 8 | s[1]) : (uint32_t(s[1]) << 8 | s[0]);
                return std::min(word >> down, max);
            }
        };
        const auto toByte = [&](uint32_t v) -> uint8_t {
            if constexpr (kBytes == 1)
                return static_cast<uint8_t>(v);
            else
                return static_cast<uint8_t>(std::min<uint32_t>(255, (v + rounding) >> toByteShift));
        };
        const int32_t whole = shown / kRepeat; // samples shown kRepeat times
        for (int32_t i = 0; i < whole; ++i) {
            const uint32_t v = value(i);
            if constexpr (kNative) native[i] = static_cast<uint16_t>(v);
            const uint8_t b = toByte(v);
            for (int j = 0; j < kRepeat; ++j)
                out[i * kRepeat + j] = b;
        }
        for (int32_t i = whole; i < n; ++i) {
            const uint32_t v = value(i);
            if constexpr (kNative) native[i] = static_cast<uint16_t>(v);
            for (int32_t j = i * kRepeat; j < shown; ++j)
                out[j] = toByte(v);
        }
    }
};

// The converter of `kind` from a family of them, Row<kBytes, kBigEndian, kStep, kRepeat>.
template <template <int, bool, int, int> class Row> RowFunction RowFor(const RowKind& kind) {
    const auto byStep = [&]<int kBytes, bool kBigEndian, int kRepeat>() -> RowFunction {
        switch (kind.step) {
        case 1:
            return Row<kBytes, kBigEndian, 1, kRepeat>::Convert;
        case 2:
            return Row<kBytes, kBigEndian, 2, kRepeat>::Convert;
        default:
            return Row<kBytes, kBigEndian, 4, kRepeat>::Convert;
        }
    };
    const auto byOrder = [&]<int kBytes, int kRepeat>() -> RowFunction {
        if constexpr (kBytes == 1)
            return byStep.template operator()<1, false, kRepeat>();
        else
            return kind.bigEndian ? byStep.template operator()<2, true, kRepeat>()
                                  : byStep.template operator()<2, false, kRepeat>();
    };
    const auto byRepeat = [&]<int kBytes>() -> RowFunction {
        return kind.repeat == 2 ? byOrder.template operator()<kBytes, 2>()
                                : byOrder.template operator()<kBytes, 1>();
    };
    return kind.bytes == 2 ? byRepeat.template operator()<2>() : byRepeat.template operator()<1>();
}

} // namespace unpack
