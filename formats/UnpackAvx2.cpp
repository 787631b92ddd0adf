// The row converters with AVX2, 32 samples at a time: the instructions of the vector kernel
// (formats/UnpackVector.h) at this width. Packing and unpacking work within each 128-bit lane;
// a cross-lane permutation after each puts the samples back in row order.
#include "formats/UnpackVariants.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/TargetRegion.h"
#include "formats/UnpackRows.h"

#include <immintrin.h>

OSTRAND_BEGIN_TARGET("avx2")

namespace {

struct Avx2 {
    using V = __m256i;
    using Count = __m128i;
    struct Two {
        V first, second;
    };
    static constexpr int32_t kBytes = 32;

    static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Set16(int16_t x) { return _mm256_set1_epi16(x); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    template <int n> static V Slli16(V a) { return _mm256_slli_epi16(a, n); }
    template <int n> static V Srli16(V a) { return _mm256_srli_epi16(a, n); }
    static V AddsU16(V a, V b) { return _mm256_adds_epu16(a, b); }
    static V SubsU16(V a, V b) { return _mm256_subs_epu16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static Count CountOf(int32_t shift) { return _mm_cvtsi32_si128(shift); }
    static V ShiftRight16(V a, Count count) { return _mm256_srl_epi16(a, count); }
    // The lanes hold a's first half, b's first half, a's second half, b's second half.
    static V InOrder(V quarters) { return _mm256_permute4x64_epi64(quarters, 0xD8); }
    static V PackUs16(V a, V b) { return InOrder(_mm256_packus_epi16(a, b)); }
    static V EvenWords(V a, V b) {
        const V even = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0,
                                        1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
        return InOrder(
            _mm256_unpacklo_epi64(_mm256_shuffle_epi8(a, even), _mm256_shuffle_epi8(b, even)));
    }
    static Two Doubled(V v) {
        const V low = _mm256_unpacklo_epi8(v, v), high = _mm256_unpackhi_epi8(v, v);
        return {_mm256_permute2x128_si256(low, high, 0x20),
                _mm256_permute2x128_si256(low, high, 0x31)};
    }
};

} // namespace

#include "formats/UnpackVector.h"

OSTRAND_END_TARGET

unpack::RowFunction UnpackRowAvx2(const unpack::RowKind& kind) {
    return unpack::RowFor<unpack::VectorUnpack<Avx2>::Row>(kind);
}

#endif
