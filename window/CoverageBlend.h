// Blending the coverage of the values' characters over pixels of the window's memory, as
// QPainter blends a premultiplied black or white image over them (its rounding, to the bit): each
// channel becomes a * colour + x * (255 - a) / 255. A paint hands over a line's spans at once, so
// that the variant chosen for this processor is called once per line rather than per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Columns [begin, begin + count) of rows [top, bottom] of something's coverage, row `top` at
// `coverage` (for column `begin`) and each next row `rowLength` bytes on. Trivial, so that a
// paint's arrays of them cost nothing to set up.
struct CoverageSpan {
    int32_t begin, count;
    const uint8_t* coverage;
    int32_t rowLength, top, bottom;
    bool white;
};

// Blends row `row` of each span, in order, into `line` (32-bit pixels; a span's columns index it).
using CoverageBlend = void (*)(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans);

// Columns [begin, begin + count) of a line that show one enlarged pixel, `ground`, with a row of
// `coverage` blended over it (row 0 at `coverage`, for column `begin`, each next row `rowLength`
// bytes on; none when null) and then, where given, the same row of `second` (laid out as
// `coverage`): written at once, never read, as `ground` filled in and then blended over would be.
// Trivial to construct by default, so that a paint's arrays of them cost nothing to set up.
struct GroundRun {
    GroundRun() = default;
    GroundRun(int32_t begin, int32_t count, uint32_t ground, const uint8_t* coverage,
              int32_t rowLength, bool white, const uint8_t* second = nullptr)
        : begin(begin), count(count), ground(ground), coverage(coverage), rowLength(rowLength),
          white(white), second(second) {}
    int32_t begin, count;
    uint32_t ground;
    const uint8_t* coverage;
    int32_t rowLength;
    bool white;
    const uint8_t* second;
};
// `count` lines of an image, the first at `first` and each next `stride` pixels on, that show rows
// row to row + count - 1 of the runs' coverage over their grounds; or, at kGroundAlone, the
// grounds alone (the lines of the pixels that no text inks), their coverage not read.
inline constexpr int32_t kGroundAlone = -1;
struct GroundLines {
    uint32_t* first;
    ptrdiff_t stride;
    int32_t row, count;
};
// Writes the lines; a run at a time, down all of them, so that each run's setting up is paid once
// for them all.
using GroundWrite = void (*)(GroundLines lines, std::span<const GroundRun> runs);

// Copies `count` pixels from `from` to `to` (lines of one image, never overlapping).
using LineCopy = void (*)(uint32_t* to, const uint32_t* from, int32_t count);

struct CoverageBlendVariant {
    const char* name;
    CoverageBlend blend;
    GroundWrite write;
    LineCopy copy;
    bool (*supported)(); // whether this processor can run it
};

// The reference, one pixel at a time; the others give the same pixels.
void BlendCoverageScalar(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans);
void WriteGroundScalar(GroundLines lines, std::span<const GroundRun> runs);
void CopyLineScalar(uint32_t* to, const uint32_t* from, int32_t count);
#if defined(__x86_64__) || defined(__i386__)
// 4 pixels at a time, and 8.
void BlendCoverageSse2(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans);
void WriteGroundSse2(GroundLines lines, std::span<const GroundRun> runs);
void BlendCoverageAvx2(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans);
void WriteGroundAvx2(GroundLines lines, std::span<const GroundRun> runs);
void CopyLineAvx2(uint32_t* to, const uint32_t* from, int32_t count);
#endif

// Every variant, the scalar one first, then from slow to fast.
std::span<const CoverageBlendVariant> CoverageBlendVariants();

// The fastest variant this processor supports, chosen on the first call.
void BlendCoverage(uint32_t* line, int32_t row, std::span<const CoverageSpan> spans);
void WriteGround(GroundLines lines, std::span<const GroundRun> runs);
void CopyLine(uint32_t* to, const uint32_t* from, int32_t count);
