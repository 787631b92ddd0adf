#include "window/CoverageBlend.h"

#include "engine/CpuFeatures.h"
#include "engine/TargetRegion.h"
#include "engine/WriteAhead.h"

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

// Line by line, fills each run with its ground and calls blend(out, coverage, count, white) for its
// row of coverage and then its second layer's, unless the lines are kGroundAlone.
template <class Blend>
inline void ForEachGround(GroundLines lines, std::span<const GroundRun> runs, Blend&& blend) {
    for (int32_t k = 0; k < lines.count; ++k) {
        uint32_t* const line = lines.first + k * lines.stride;
        for (const GroundRun& run : runs) {
            std::fill_n(line + run.begin, run.count, run.ground);
            if (!run.coverage || lines.row == kGroundAlone) continue;
            const ptrdiff_t at = ptrdiff_t(lines.row + k) * run.rowLength;
            blend(line + run.begin, run.coverage + at, run.count, run.white);
            if (run.second) blend(line + run.begin, run.second + at, run.count, run.white);
        }
    }
}

} // namespace

void BlendCoverageScalar(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans) {
    ForEachCovering(line, row, spans, BlendPixels);
}

void WriteGroundScalar(GroundLines lines, std::span<const GroundRun> runs) {
    ForEachGround(lines, runs, BlendPixels);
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

void WriteGroundSse2(GroundLines lines, std::span<const GroundRun> runs) {
    ForEachGround(lines, runs,
                  [](uint32_t* out, const uint8_t* coverage, int32_t count, bool white) {
                      BlendRest(out, coverage, count, white, 0);
                  });
}

OSTRAND_BEGIN_TARGET("avx2")

namespace {

// x * by / 255 in each 16-bit lane as ByteMul rounds it ((t + (t >> 8) + 0x80) >> 8 of t = x * by,
// which is (257 t + 0x8000) >> 16), where `scaled` is 257 x: an unsigned byte unpacked with
// itself. The high half of by * scaled, and one more where its low half is half or over.
inline __m256i Times8(__m256i scaled, __m256i by) {
    return _mm256_add_epi16(_mm256_mulhi_epu16(by, scaled),
                            _mm256_srli_epi16(_mm256_mullo_epi16(by, scaled), 15));
}

// Eight pixels' coverage, each in its four bytes: pixels 0-3 in lane 0, 4-7 in lane 1.
inline __m256i CoverageOfEight(const uint8_t* coverage) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, //
                                            4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage));
    return _mm256_shuffle_epi8(_mm256_broadcastq_epi64(eight), spread);
}

// Eight pixels (their bytes unpacked with themselves in `low` and `high`, as the lanes unpack)
// with `coverage` of the colour `channels` over them.
inline __m256i OverEight(const uint8_t* coverage, __m256i low, __m256i high, __m256i channels) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = CoverageOfEight(coverage);
    const __m256i inverse = _mm256_xor_si256(a, _mm256_set1_epi8(-1)); // 255 - a
    const __m256i l = Times8(low, _mm256_unpacklo_epi8(inverse, zero));
    const __m256i h = Times8(high, _mm256_unpackhi_epi8(inverse, zero));
    return _mm256_add_epi8(_mm256_packus_epi16(l, h), _mm256_and_si256(a, channels));
}

// The same over eight pixels in a vector.
inline __m256i OverPixels(const uint8_t* coverage, __m256i pixels, __m256i channels) {
    return OverEight(coverage, _mm256_unpacklo_epi8(pixels, pixels),
                     _mm256_unpackhi_epi8(pixels, pixels), channels);
}

// Eight pixels at once, as BlendFour does four.
inline void BlendEight(uint32_t* out, const uint8_t* coverage, __m256i channels) {
    int64_t eight;
    std::memcpy(&eight, coverage, sizeof eight);
    if (eight == 0) return;
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), OverPixels(coverage, pixels, channels));
}

// Every byte for white, the alpha byte alone for black, looked up rather than branched on: which
// texts are white follows the picture, with no pattern a branch could learn.
inline __m256i ChannelsOf(bool white) {
    static constexpr int32_t kChannels[2] = {int32_t(0xff000000u), -1};
    return _mm256_set1_epi32(kChannels[white]);
}

inline void FillRun(uint32_t* out, int32_t count, uint32_t ground) {
    const __m256i eight = _mm256_set1_epi32(int32_t(ground));
    int32_t done = 0;
    for (; done + 8 <= count; done += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), eight);
    for (; done < count; ++done)
        out[done] = ground;
}

// One run down the lines, its ground blended over even where nothing covers it (which gives the
// ground itself): whether a character's eight pixels ink follows no pattern a branch could learn.
// It is taken by value: the stores into the lines are of a type that may alias the run's members,
// which would otherwise be read again after every store.
inline void WriteRun(const GroundLines lines, const GroundRun run) {
    uint32_t* out = lines.first + run.begin;
    if (!run.coverage || lines.row == kGroundAlone) {
        for (int32_t k = 0; k < lines.count; ++k, out += lines.stride)
            FillRun(out, run.count, run.ground);
        return;
    }
    // The ground is one pixel four times over, so both halves of a lane unpack to the same.
    const __m256i ground = _mm256_set1_epi32(int32_t(run.ground));
    const __m256i wide = _mm256_unpacklo_epi8(ground, ground);
    const __m256i channels = ChannelsOf(run.white);
    const ptrdiff_t at = ptrdiff_t(lines.row) * run.rowLength;
    const uint8_t* coverage = run.coverage + at;
    const uint8_t* second = run.second ? run.second + at : nullptr;
    const int32_t eights = run.count & ~7;
    for (int32_t k = 0; k < lines.count; ++k, out += lines.stride, coverage += run.rowLength) {
        if (second)
            for (int32_t done = 0; done < eights; done += 8) {
                const __m256i first = OverEight(coverage + done, wide, wide, channels);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done),
                                    OverPixels(second + done, first, channels));
            }
        else
            for (int32_t done = 0; done < eights; done += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done),
                                    OverEight(coverage + done, wide, wide, channels));
        if (eights != run.count) {
            for (int32_t i = eights; i < run.count; ++i)
                out[i] = run.ground;
            BlendRest(out, coverage, run.count, run.white, eights);
            if (second) BlendRest(out, second, run.count, run.white, eights);
        }
        if (second) second += run.rowLength;
    }
}

} // namespace

void WriteGroundAvx2(GroundLines lines, std::span<const GroundRun> runs) {
    for (const GroundRun& run : runs)
        WriteRun(lines, run);
}

// Vector loads and stores rather than memcpy: for lines this long glibc's memcpy takes `rep movsb`,
// which copied a 1930-pixel line 10 to 30% slower here. Each 64 bytes written asks for those a
// kilobyte on.
void CopyLineAvx2(uint32_t* to, const uint32_t* from, int32_t count) {
    int32_t done = 0;
    for (; done + 16 <= count; done += 16) {
        AskAheadOfWrite(to + done);
        for (int32_t half = 0; half < 16; half += 8)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(to + done + half),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + done + half)));
    }
    for (; done + 8 <= count; done += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + done),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + done)));
    for (; done < count; ++done)
        to[done] = from[done];
}

void BlendCoverageAvx2(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans) {
    // ForEachCovering's loop, written out: a template from outside the region would not inline
    // what is compiled for AVX2.
    for (const CoverageSpan& s : spans) {
        if (row < s.top || row > s.bottom) continue;
        uint32_t* const out = line + s.begin;
        const uint8_t* const coverage = s.coverage + ptrdiff_t(row - s.top) * s.rowLength;
        const __m256i channels = ChannelsOf(s.white);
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

void WriteGround(GroundLines lines, std::span<const GroundRun> runs) {
    static const GroundWrite fastest = cpu::FastestSupported<CoverageBlendVariant>(kVariants).write;
    fastest(lines, runs);
}

void CopyLine(uint32_t* to, const uint32_t* from, int32_t count) {
    static const LineCopy fastest = cpu::FastestSupported<CoverageBlendVariant>(kVariants).copy;
    fastest(to, from, count);
}
