#include "window/CoverageBlend.h"

#include "engine/CpuFeatures.h"
#include "engine/TargetRegion.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// QPainter's own product of a pixel's four bytes and a coverage, rounding as it does.
uint32_t ByteMul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Premultiplied white is the coverage in every byte, black in the alpha byte alone.
void BlendPixels(uint32_t* out, const uint8_t* coverage, int32_t count, bool white) {
    const uint32_t colour = white ? 0x01010101u : 0x01000000u;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t a = coverage[i];
        out[i] = a * colour + ByteMul(out[i], 255 - a);
    }
}

#if defined(__x86_64__) || defined(__i386__)

// x * by / 255 in each 16-bit lane, as ByteMul rounds it.
inline __m128i Times(__m128i x, __m128i by) {
    const __m128i t = _mm_mullo_epi16(x, by);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

// Four pixels at once; none covered leaves them as they are without touching them.
inline void BlendFour(uint32_t* out, const uint8_t* coverage, bool white) {
    int32_t four;
    std::memcpy(&four, coverage, sizeof four);
    if (four == 0) return;
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero); // a0 a1 a2 a3, 16 bits each
    a = _mm_unpacklo_epi16(a, a);                                 // a0 a0 a1 a1 a2 a2 a3 a3
    const __m128i aLow = _mm_unpacklo_epi32(a, a), aHigh = _mm_unpackhi_epi32(a, a);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i low = Times(_mm_unpacklo_epi8(pixels, zero), _mm_sub_epi16(full, aLow));
    const __m128i high = Times(_mm_unpackhi_epi8(pixels, zero), _mm_sub_epi16(full, aHigh));
    const __m128i channels = white ? _mm_set1_epi16(-1) : _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i source =
        _mm_packus_epi16(_mm_and_si128(aLow, channels), _mm_and_si128(aHigh, channels));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi8(_mm_packus_epi16(low, high), source));
}

// The pixels from `done` on, four at a time, then one at a time.
void BlendRest(uint32_t* out, const uint8_t* coverage, int32_t count, bool white, int32_t done) {
    for (; done + 4 <= count; done += 4)
        BlendFour(out + done, coverage + done, white);
    BlendPixels(out + done, coverage + done, count - done, white);
}

#endif

// Calls blend(out, coverage, count, white) for the spans that cover row `row`.
template <class Blend>
inline void ForEachCovering(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans,
                            Blend&& blend) {
    for (const CoverageSpan& s : spans)
        if (row >= s.top && row <= s.bottom)
            blend(line + s.begin, s.coverage + ptrdiff_t(row - s.top) * s.rowLength, s.count,
                  s.white);
}

// Fills each run with its ground and calls blend(out, coverage, count, white) for its row of
// coverage and then its second layer's, unless the row is kGroundAlone.
template <class Blend>
inline void ForEachGround(uint32_t* line, int32_t row, std::span<const GroundRun> runs,
                          Blend&& blend) {
    for (const GroundRun& run : runs) {
        std::fill_n(line + run.begin, run.count, run.ground);
        if (!run.coverage || row == kGroundAlone) continue;
        const ptrdiff_t at = ptrdiff_t(row) * run.rowLength;
        blend(line + run.begin, run.coverage + at, run.count, run.white);
        if (run.second) blend(line + run.begin, run.second + at, run.count, run.white);
    }
}

} // namespace

void BlendCoverageScalar(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans) {
    ForEachCovering(line, row, spans, BlendPixels);
}

void WriteGroundScalar(uint32_t* line, int32_t row, std::span<const GroundRun> runs) {
    ForEachGround(line, row, runs, BlendPixels);
}

void CopyLineScalar(uint32_t* to, const uint32_t* from, int32_t count) {
    std::memcpy(to, from, size_t(count) * sizeof *to);
}

#if defined(__x86_64__) || defined(__i386__)

void BlendCoverageSse2(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans) {
    ForEachCovering(line, row, spans,
                    [](uint32_t* out, const uint8_t* coverage, int32_t count, bool white) {
                        BlendRest(out, coverage, count, white, 0);
                    });
}

void WriteGroundSse2(uint32_t* line, int32_t row, std::span<const GroundRun> runs) {
    ForEachGround(line, row, runs,
                  [](uint32_t* out, const uint8_t* coverage, int32_t count, bool white) {
                      BlendRest(out, coverage, count, white, 0);
                  });
}

OSTRAND_BEGIN_TARGET("avx2")

namespace {

inline __m256i Times8(__m256i x, __m256i by) {
    const __m256i t = _mm256_mullo_epi16(x, by);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// Eight pixels' coverage, each in its four bytes: pixels 0-3 in lane 0, 4-7 in lane 1.
inline __m256i CoverageOfEight(int64_t eight) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, //
                                            4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    return _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), spread);
}

// Eight pixels (their bytes widened to 16 bits in `low` and `high`, as the lanes unpack) with
// coverage `a` of the colour `channels` over them.
inline __m256i OverEight(__m256i a, __m256i low, __m256i high, __m256i channels) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i l = Times8(low, _mm256_sub_epi16(full, _mm256_unpacklo_epi8(a, zero)));
    const __m256i h = Times8(high, _mm256_sub_epi16(full, _mm256_unpackhi_epi8(a, zero)));
    return _mm256_add_epi8(_mm256_packus_epi16(l, h), _mm256_and_si256(a, channels));
}

// Eight pixels at once, as BlendFour does four.
inline void BlendEight(uint32_t* out, const uint8_t* coverage, __m256i channels) {
    int64_t eight;
    std::memcpy(&eight, coverage, sizeof eight);
    if (eight == 0) return;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        OverEight(CoverageOfEight(eight), _mm256_unpacklo_epi8(pixels, zero),
                                  _mm256_unpackhi_epi8(pixels, zero), channels));
}

// Eight pixels of a ground (widened in `low` and `high`) with `coverage` blended over them, as
// BlendEight gives them over eight such pixels. Blended even where nothing covers them (which
// gives the ground itself): whether a character's eight pixels ink follows no pattern a branch
// could learn.
inline __m256i GroundEight(const uint8_t* coverage, __m256i low, __m256i high, __m256i channels) {
    int64_t eight;
    std::memcpy(&eight, coverage, sizeof eight);
    return OverEight(CoverageOfEight(eight), low, high, channels);
}

inline void WriteEight(uint32_t* out, const uint8_t* coverage, __m256i low, __m256i high,
                       __m256i channels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        GroundEight(coverage, low, high, channels));
}

// The same with `second` blended over the result, as BlendEight would blend it.
inline void WriteEightTwice(uint32_t* out, const uint8_t* coverage, const uint8_t* second,
                            __m256i low, __m256i high, __m256i channels) {
    const __m256i first = GroundEight(coverage, low, high, channels);
    const __m256i zero = _mm256_setzero_si256();
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        GroundEight(second, _mm256_unpacklo_epi8(first, zero),
                                    _mm256_unpackhi_epi8(first, zero), channels));
}

// One run of a line. It is taken by value: the stores into the line are of a type that may alias
// the run's members, which would otherwise be read again after every store.
inline void WriteRun(uint32_t* line, int32_t row, const GroundRun run) {
    uint32_t* const out = line + run.begin;
    const __m256i ground = _mm256_set1_epi32(int32_t(run.ground));
    const int32_t eights = run.count & ~7;
    if (!run.coverage || row == kGroundAlone) {
        for (int32_t done = 0; done < eights; done += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), ground);
        for (int32_t i = eights; i < run.count; ++i)
            out[i] = run.ground;
        return;
    }
    // The ground is one pixel four times over, so both halves of a lane widen to the same.
    const __m256i wide = _mm256_unpacklo_epi8(ground, _mm256_setzero_si256());
    const __m256i channels =
        run.white ? _mm256_set1_epi8(-1) : _mm256_set1_epi32(int32_t(0xff000000u));
    const ptrdiff_t at = ptrdiff_t(row) * run.rowLength;
    const uint8_t* const coverage = run.coverage + at;
    const uint8_t* const second = run.second ? run.second + at : nullptr;
    if (second)
        for (int32_t done = 0; done < eights; done += 8)
            WriteEightTwice(out + done, coverage + done, second + done, wide, wide, channels);
    else
        for (int32_t done = 0; done < eights; done += 8)
            WriteEight(out + done, coverage + done, wide, wide, channels);
    if (eights == run.count) return;
    for (int32_t i = eights; i < run.count; ++i)
        out[i] = run.ground;
    BlendRest(out, coverage, run.count, run.white, eights);
    if (second) BlendRest(out, second, run.count, run.white, eights);
}

} // namespace

void WriteGroundAvx2(uint32_t* line, int32_t row, std::span<const GroundRun> runs) {
    for (const GroundRun& run : runs)
        WriteRun(line, row, run);
}

void CopyLineAvx2(uint32_t* to, const uint32_t* from, int32_t count) {
    int32_t done = 0;
    for (; done + 8 <= count; done += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + done),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + done)));
    for (; done < count; ++done)
        to[done] = from[done];
}

void BlendCoverageAvx2(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans) {
    const __m256i white = _mm256_set1_epi8(-1), black = _mm256_set1_epi32(int32_t(0xff000000u));
    // ForEachCovering's loop, written out: a template from outside the region would not inline
    // what is compiled for AVX2.
    for (const CoverageSpan& s : spans) {
        if (row < s.top || row > s.bottom) continue;
        uint32_t* const out = line + s.begin;
        const uint8_t* const coverage = s.coverage + ptrdiff_t(row - s.top) * s.rowLength;
        const __m256i channels = s.white ? white : black;
        int32_t done = 0;
        for (; done + 8 <= s.count; done += 8)
            BlendEight(out + done, coverage + done, channels);
        BlendRest(out, coverage, s.count, s.white, done);
    }
}

OSTRAND_END_TARGET

#endif

namespace {

constexpr CoverageBlendVariant kVariants[] = {
    {"scalar", BlendCoverageScalar, WriteGroundScalar, CopyLineScalar, cpu::Always},
#if defined(__x86_64__) || defined(__i386__)
    {"sse2", BlendCoverageSse2, WriteGroundSse2, CopyLineScalar, cpu::Always},
    {"avx2", BlendCoverageAvx2, WriteGroundAvx2, CopyLineAvx2, cpu::HasAvx2},
#endif
};

} // namespace

std::span<const CoverageBlendVariant> CoverageBlendVariants() {
    return kVariants;
}

void BlendCoverage(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans) {
    static const CoverageBlend fastest =
        cpu::FastestSupported<CoverageBlendVariant>(kVariants).blend;
    fastest(line, row, spans);
}

void WriteGround(uint32_t* line, int32_t row, std::span<const GroundRun> runs) {
    static const GroundWrite fastest = cpu::FastestSupported<CoverageBlendVariant>(kVariants).write;
    fastest(line, row, runs);
}

void CopyLine(uint32_t* to, const uint32_t* from, int32_t count) {
    static const LineCopy fastest = cpu::FastestSupported<CoverageBlendVariant>(kVariants).copy;
    fastest(to, from, count);
}
