// The composition with SSSE3, 16 pixels at a time: the instructions of the vector kernel
// (engine/ComposeVector.h) at this width.
#include "engine/ComposeSimd.h"

#if defined(__x86_64__) || defined(__i386__)

#include "engine/ComposeRows.h"
#include "engine/TargetRegion.h"

#include <immintrin.h>

// The kernel header is included inside this region because its templates call these wrappers,
// whose intrinsics need SSSE3 enabled.
OSTRAND_BEGIN_TARGET("ssse3")

namespace {

struct Ssse3 {
    using V = __m128i;
    using Count = __m128i;
    static constexpr int32_t kBytes = 16;

    static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    // Zeros become the high bytes, so 200 stays 200. Just 8 bytes are read, enough for the shared
    // chroma of 16 pixels.
    static V LoadWidened(const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const V*>(p)),
                                 _mm_setzero_si128());
    }
    // Zeros become the low bytes, so 200 becomes 0xC800, or 51200, and MulhiU16 then gives (200 *
    // 256 * factor) >> 16.
    static V LoadAtTop(const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_setzero_si128(),
                                 _mm_loadl_epi64(reinterpret_cast<const V*>(p)));
    }
    static V LoadWords(const uint16_t* p, int half) {
        return _mm_loadu_si128(reinterpret_cast<const V*>(p + 8 * half));
    }
    static void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static void StoreParts(uint8_t* out, V p0, V p1, V p2) {
        Store(out, p0);
        Store(out + 16, p1);
        Store(out + 32, p2);
    }

    static V Set16(int16_t x) { return _mm_set1_epi16(x); }
    static V Set8(int8_t x) { return _mm_set1_epi8(x); }
    static V Zero() { return _mm_setzero_si128(); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V AddS16(V a, V b) { return _mm_adds_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V MulhiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V Abs16(V a) { return _mm_abs_epi16(a); }
    // Negates a where b is negative and gives zero where b is zero, which restores the sign that
    // Abs16 removed.
    static V Sign16(V a, V b) { return _mm_sign_epi16(a, b); }
    static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V Max16(V a, V b) { return _mm_max_epi16(a, b); }
    template <int n> static V Srli16(V a) { return _mm_srli_epi16(a, n); }
    template <int n> static V Srai16(V a) { return _mm_srai_epi16(a, n); }
    template <int n> static V Slli16(V a) { return _mm_slli_epi16(a, n); }
    // Limits signed words to 0 ... 255: -5 gives 0 and 300 gives 255. The bytes of a come first,
    // then those of b, an order the store masks rely on.
    static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V PackS16(V a, V b) { return _mm_packs_epi16(a, b); }
    static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V Shuffle8(V a, V mask) { return _mm_shuffle_epi8(a, mask); }
    // The shift takes one count for all lanes from the low 64 bits of a vector; depth 10 gives 6,
    // which moves 1023 to 65472.
    static Count CountOf(int32_t shift) { return _mm_cvtsi32_si128(shift); }
    static V ShiftLeft16(V a, Count count) { return _mm_sll_epi16(a, count); }
};

} // namespace

#include "engine/ComposeVector.h"

OSTRAND_END_TARGET

void ComposeSsse3(const ComposeInput& in) {
    compose::ComposeRows<compose::VectorKernel<Ssse3>>(in);
}

void ComposeNativeSsse3(const NativeComposeInput& in) {
    // A block is still 16 pixels with uint16_t samples, so each luminance row that is read takes
    // two loads of eight words.
    compose::ComposeNativeRows<compose::VectorKernel<Ssse3, uint16_t>>(in);
}

#endif
