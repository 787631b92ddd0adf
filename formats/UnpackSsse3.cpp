// The row converters with SSSE3, 16 samples at a time: the instructions of the vector kernel
// (formats/UnpackVector.h) at this width.
#include "formats/UnpackVariants.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/TargetRegion.h"
#include "formats/UnpackRows.h"

#include <immintrin.h>

OSTRAND_BEGIN_TARGET("ssse3")

namespace {

struct Ssse3 {
    using V = __m128i;
    using Count = __m128i;
    struct Two {
        V first, second;
    };
    static constexpr int32_t kBytes = 16;

    static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    // A limit above 32767 arrives here as a negative number with the same bits: 65535 becomes -1,
    // so each word holds 0xFFFF again.
    static V Set16(int16_t x) { return _mm_set1_epi16(x); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    template <int n> static V Slli16(V a) { return _mm_slli_epi16(a, n); }
    template <int n> static V Srli16(V a) { return _mm_srli_epi16(a, n); }
    static V AddsU16(V a, V b) { return _mm_adds_epu16(a, b); }
    // Stops at 0 instead of wrapping, which lets Native build an unsigned minimum as v -
    // SubsU16(v, max): with max 1023, 2000 gives 2000 - 977 = 1023 and 1000 gives 1000 - 0.
    static V SubsU16(V a, V b) { return _mm_subs_epu16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static Count CountOf(int32_t shift) { return _mm_cvtsi32_si128(shift); }
    static V ShiftRight16(V a, Count count) { return _mm_srl_epi16(a, count); }
    // Reads its words as signed, so one above 32767 would become 0; the kernel passes in small
    // values. The upper saturation is needed: a 10-bit 1023 rounds to (1023 + 2) >> 2 = 256 and
    // must be stored as 255.
    static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V EvenWords(V a, V b) {
        // Gathers words 0, 2, 4 and 6 in the low half; an index of -1 writes a zero byte. Joining
        // the two low halves then puts the words of a before those of b.
        const V even = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
        return _mm_unpacklo_epi64(_mm_shuffle_epi8(a, even), _mm_shuffle_epi8(b, even));
    }
    static Two Doubled(V v) { return {_mm_unpacklo_epi8(v, v), _mm_unpackhi_epi8(v, v)}; }
};

} // namespace

#include "formats/UnpackVector.h"

OSTRAND_END_TARGET

unpack::RowFunction UnpackRowSsse3(const unpack::RowKind& kind) {
    return unpack::RowFor<unpack::VectorUnpack<Ssse3>::Row>(kind);
}

#endif
