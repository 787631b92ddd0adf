// The composition with AVX2, 32 pixels at a time: the instructions of the vector kernel
// (engine/ComposeVector.h) at this width. Most AVX2 instructions work within each 128-bit lane,
// so a block is two 16-pixel blocks side by side; only the stores cross the lanes.
#include "engine/ComposeSimd.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/ComposeRows.h"
#include "engine/TargetRegion.h"

#include <immintrin.h>

OSTRAND_BEGIN_TARGET("avx2")

namespace {

struct Avx2 {
    using V = __m256i;
    using Count = __m128i;
    static constexpr int32_t kBytes = 32;

    static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    // Sixteen bytes in order: bytes 0-7 land in lane 0, where pixels 0-15 of a block are.
    static V LoadWidened(const uint8_t* p) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    // The same sixteen bytes to the top of 16-bit lanes: both lanes take them all, and each picks
    // its eight.
    static V LoadAtTop(const uint8_t* p) {
        const V both =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const V picks = _mm256_setr_epi8(-128, 0, -128, 1, -128, 2, -128, 3, -128, 4, -128, 5, -128,
                                         6, -128, 7, -128, 8, -128, 9, -128, 10, -128, 11, -128, 12,
                                         -128, 13, -128, 14, -128, 15);
        return _mm256_shuffle_epi8(both, picks);
    }
    // Words 8 * half to 8 * half + 7 of each 16-word lane, so that packing the two halves puts
    // the pixels of each lane in order.
    static V LoadWords(const uint16_t* p, int half) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * half));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 + 8 * half));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    // Each lane holds 48 bytes of output in three parts; the row wants lane 0's parts, then
    // lane 1's.
    static void StoreParts(uint8_t* out, V p0, V p1, V p2) {
        Store(out, _mm256_permute2x128_si256(p0, p1, 0x20));
        Store(out + 32, _mm256_permute2x128_si256(p2, p0, 0x30));
        Store(out + 64, _mm256_permute2x128_si256(p1, p2, 0x31));
    }

    static V Set16(int16_t x) { return _mm256_set1_epi16(x); }
    static V Set8(int8_t x) { return _mm256_set1_epi8(x); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V AddS16(V a, V b) { return _mm256_adds_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V MulhiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V Abs16(V a) { return _mm256_abs_epi16(a); }
    static V Sign16(V a, V b) { return _mm256_sign_epi16(a, b); }
    static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    static V Max16(V a, V b) { return _mm256_max_epi16(a, b); }
    template <int n> static V Srli16(V a) { return _mm256_srli_epi16(a, n); }
    template <int n> static V Srai16(V a) { return _mm256_srai_epi16(a, n); }
    template <int n> static V Slli16(V a) { return _mm256_slli_epi16(a, n); }
    static V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V PackS16(V a, V b) { return _mm256_packs_epi16(a, b); }
    static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V Shuffle8(V a, V mask) { return _mm256_shuffle_epi8(a, mask); }
    static Count CountOf(int32_t shift) { return _mm_cvtsi32_si128(shift); }
    static V ShiftLeft16(V a, Count count) { return _mm256_sll_epi16(a, count); }
};

} // namespace

#include "engine/ComposeVector.h"

OSTRAND_END_TARGET

void ComposeAvx2(const ComposeInput& in) {
    compose::ComposeRows<compose::VectorKernel<Avx2>>(in);
}

void ComposeNativeAvx2(const NativeComposeInput& in) {
    compose::ComposeNativeRows<compose::VectorKernel<Avx2, uint16_t>>(in);
}

#endif
