/*
 * Sums squared differences and tracks the largest absolute difference over rows of 8-bit or 16-bit
 * samples. On x86 the AccumulateRow functions ask HasAvx2 and go to an AVX2 form or to a plain
 * one; the Accumulate template serves both sides, with the sample type, the sum type and the
 * decoding as parameters. Results are added to the caller's RowDifference, so a plane can be
 * gathered row by row. FirstDifferingSample stands apart and compares the stored bytes.
 */
#include "compare/SampleKernels.h"

#include "engine/CpuFeatures.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OSTRAND_X86 1
#define OSTRAND_AVX2 __attribute__((target("avx2")))
#endif

namespace {

struct AsStored {
    template <typename Sample> Sample operator()(Sample s) const { return s; }
};

// A word's value below its low bits, its bytes swapped first where the file stores them so.
template <bool kSwap> struct CodedWord {
    int32_t lowBits;
    uint16_t operator()(uint16_t w) const {
        // The swap comes before the shift: big-endian bytes 12 34, read on a little-endian
        // processor as 0x3412, become 0x1234. With lowBits 6, the word 0x0FC0 gives 63.
        return static_cast<uint16_t>((kSwap ? __builtin_bswap16(w) : w) >> lowBits);
    }
};

// Sample `i` of a row that starts anywhere: the words of a Y4M stream's frame lie at odd addresses
// after a FRAME line of odd length.
template <typename Sample>
inline __attribute__((always_inline)) Sample Load(const uint8_t* row, int32_t i) {
    Sample s;
    std::memcpy(&s, row + static_cast<size_t>(i) * sizeof(Sample), sizeof(Sample));
    return s;
}

// The plain loop, written for the compiler's vectoriser (this file is built with -O3). `Sum` must
// hold the squares of n samples: 32 bits for up to 16384 8-bit samples (16384 * 255^2 < 2^32).
template <typename Sample, typename Sum, typename Decode = AsStored>
inline __attribute__((always_inline)) void Accumulate(const uint8_t* a, const uint8_t* b, int32_t n,
                                                      RowDifference& acc, Decode decode = {}) {
    Sum sum = 0;
    uint32_t largest = acc.largestAbs;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t d = int32_t{decode(Load<Sample>(a, i))} - int32_t{decode(Load<Sample>(b, i))};
        const uint32_t m = static_cast<uint32_t>(d < 0 ? -d : d);
        // Squared as unsigned: 65535 * 65535 fits uint32_t but would overflow int32_t.
        sum += static_cast<Sum>(m * m);
        largest = std::max(largest, m);
    }
    acc.squaredSum += sum;
    acc.largestAbs = largest;
}

// A block length whose squares fit a 32-bit sum. A row of 40000 samples goes in blocks of 16384,
// 16384 and 7232, each added to the 64-bit total.
constexpr int32_t kBlock8 = 16384;

void AccumulateBlocks8(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc) {
    for (int32_t start = 0; start < n; start += kBlock8)
        Accumulate<uint8_t, uint32_t>(a + start, b + start, std::min(kBlock8, n - start), acc);
}

// 16-bit squares fit 32 bits (65535^2 < 2^32); their sums need 64.
void Accumulate16(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc) {
    Accumulate<uint16_t, uint64_t>(a, b, n, acc);
}

void AccumulateCoded(const uint8_t* a, const uint8_t* b, int32_t n, bool bigEndian, int32_t lowBits,
                     RowDifference& acc) {
    if (bigEndian)
        Accumulate<uint16_t, uint64_t>(a, b, n, acc, CodedWord<true>{lowBits});
    else
        Accumulate<uint16_t, uint64_t>(a, b, n, acc, CodedWord<false>{lowBits});
}

template <typename Sample>
void AccumulateReference(const Sample* a, const Sample* b, int32_t n, RowDifference& acc) {
    for (int32_t i = 0; i < n; ++i) {
        const int64_t d = int64_t{a[i]} - int64_t{b[i]};
        acc.squaredSum += static_cast<uint64_t>(d * d);
        acc.largestAbs = std::max<uint32_t>(acc.largestAbs, static_cast<uint32_t>(d < 0 ? -d : d));
    }
}

#ifdef OSTRAND_X86

// 32 samples a step: |a - b| as bytes (for the largest), their squares summed in pairs by madd.
OSTRAND_AVX2 void Accumulate8Avx2(const uint8_t* a, const uint8_t* b, int32_t n,
                                  RowDifference& acc) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i largest = zero;
    __m256i sum64 = zero;
    int32_t i = 0;
    while (n - i >= 32) {
        // Each 32-bit lane gains at most 4 * 255^2 a step: 8192 steps stay below 2^31.
        const int32_t end = i + std::min(n - i, 32 * 8192) / 32 * 32;
        __m256i sum32 = zero;
        for (; i < end; i += 32) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
            // Saturating subtraction leaves 0 in at least one of the two directions, so the OR is
            // the absolute difference: 10 and 250 give 0 and 240.
            const __m256i d = _mm256_or_si256(_mm256_subs_epu8(va, vb), _mm256_subs_epu8(vb, va));
            largest = _mm256_max_epu8(largest, d);
            // Widened to 16 bits with zeros. Unpacking works within 128-bit lanes and changes the
            // order of the samples, which does not matter to a sum.
            const __m256i lo = _mm256_unpacklo_epi8(d, zero);
            const __m256i hi = _mm256_unpackhi_epi8(d, zero);
            sum32 = _mm256_add_epi32(sum32, _mm256_madd_epi16(lo, lo));
            sum32 = _mm256_add_epi32(sum32, _mm256_madd_epi16(hi, hi));
        }
        // Interleaving with zero widens the unsigned 32-bit sums to 64 bits before the next round
        // starts again from 0.
        sum64 = _mm256_add_epi64(sum64, _mm256_unpacklo_epi32(sum32, zero));
        sum64 = _mm256_add_epi64(sum64, _mm256_unpackhi_epi32(sum32, zero));
    }
    alignas(32) uint64_t sums[4];
    alignas(32) uint8_t bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum64);
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), largest);
    acc.squaredSum += sums[0] + sums[1] + sums[2] + sums[3];
    for (uint8_t v : bytes)
        acc.largestAbs = std::max<uint32_t>(acc.largestAbs, v);
    if (i < n) Accumulate<uint8_t, uint32_t>(a + i, b + i, n - i, acc);
}

// The plain loop again, vectorised for AVX2.
OSTRAND_AVX2 void Accumulate16Avx2(const uint8_t* a, const uint8_t* b, int32_t n,
                                   RowDifference& acc) {
    // Accumulate is always inlined, so its loop is compiled here with AVX2 allowed; as a separate
    // function it would not take on this target.
    Accumulate<uint16_t, uint64_t>(a, b, n, acc);
}

OSTRAND_AVX2 void AccumulateCodedAvx2(const uint8_t* a, const uint8_t* b, int32_t n, bool bigEndian,
                                      int32_t lowBits, RowDifference& acc) {
    if (bigEndian)
        Accumulate<uint16_t, uint64_t>(a, b, n, acc, CodedWord<true>{lowBits});
    else
        Accumulate<uint16_t, uint64_t>(a, b, n, acc, CodedWord<false>{lowBits});
}

bool HasAvx2() {
    // Asked once, at the first call; the language makes this initialisation thread-safe, so
    // measuring threads may arrive together.
    static const bool avx2 = cpu::HasAvx2();
    return avx2;
}

#endif

} // namespace

void AccumulateRow8(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc) {
#ifdef OSTRAND_X86
    if (HasAvx2()) return Accumulate8Avx2(a, b, n, acc);
#endif
    AccumulateBlocks8(a, b, n, acc);
}

void AccumulateRow16(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc) {
#ifdef OSTRAND_X86
    if (HasAvx2()) return Accumulate16Avx2(a, b, n, acc);
#endif
    Accumulate16(a, b, n, acc);
}

void AccumulateRow16Coded(const uint8_t* a, const uint8_t* b, int32_t n, bool bigEndian,
                          int32_t lowBits, RowDifference& acc) {
#ifdef OSTRAND_X86
    if (HasAvx2()) return AccumulateCodedAvx2(a, b, n, bigEndian, lowBits, acc);
#endif
    AccumulateCoded(a, b, n, bigEndian, lowBits, acc);
}

// Uses the same CodedWord as the row loops, so values read one at a time agree with those the
// kernels compare.
uint16_t DecodeWord(uint16_t word, bool bigEndian, int32_t lowBits) {
    return bigEndian ? CodedWord<true>{lowBits}(word) : CodedWord<false>{lowBits}(word);
}

void AccumulateRow8Reference(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc) {
    AccumulateReference(a, b, n, acc);
}

void AccumulateRow16Reference(const uint16_t* a, const uint16_t* b, int32_t n, RowDifference& acc) {
    AccumulateReference(a, b, n, acc);
}

// memcmp finds the first differing byte fast; the sample holding it is the first differing one.
int32_t FirstDifferingSample(const uint8_t* a, const uint8_t* b, int32_t n,
                             int32_t bytesPerSample) {
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(bytesPerSample);
    // Equal rows leave here, rows of no samples among them. After this a difference is certain,
    // which is what ends the byte loop below without a bound.
    if (std::memcmp(a, b, bytes) == 0) return -1;
    size_t i = 0;
    constexpr size_t kStep = 64;
    while (i + kStep <= bytes && std::memcmp(a + i, b + i, kStep) == 0)
        i += kStep;
    while (a[i] == b[i])
        ++i;
    // With 16-bit samples and the difference at byte 131, two blocks of 64 are skipped, the byte
    // loop goes from 128 to 131, and 131 / 2 names sample 65.
    return static_cast<int32_t>(i / static_cast<size_t>(bytesPerSample));
}
