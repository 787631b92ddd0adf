#include "formats/FrameUnpack.h"

#include "formats/UnpackVariants.h"
#include "parallel/RowBands.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

using unpack::RowFunction;

// The row is in the cache, just read for the shown bytes; the compiler vectorizes both loops. The
// maximum is 2^d - 1, so a word above it has a bit above the depth's: a row within the depth, as
// a file's rows are, is looked at and not written.
void LimitInPlace(uint16_t* __restrict row, int32_t n, uint16_t max) {
    uint16_t bits = 0;
    for (int32_t i = 0; i < n; ++i)
        bits |= row[i];
    if ((bits & ~max) == 0) return;
    for (int32_t i = 0; i < n; ++i)
        row[i] = std::min(row[i], max);
}

// One plane's part of the conversion: where its rows come from and go to.
struct PlaneRows {
    RowFunction row = nullptr; // null: the rows are copied as they are
    const uint8_t* src = nullptr;
    int32_t srcStride = 0, samples = 0, rows = 0;
    uint8_t* out = nullptr;
    int32_t shownWidth = 0, shownHeight = 0;
    int32_t repeatRows = 1; // 2: each row is shown twice (4:2:0 shown as 4:4:4)
    int32_t shiftY = 0;     // of this plane's rows against the luma rows
    uint16_t* native = nullptr;
    bool inPlace = false; // `native` is `src`: its values are limited after the row is shown

    void Convert(int32_t r, const unpack::SampleRule& rule) const {
        const uint8_t* from = src + ptrdiff_t(r) * srcStride;
        uint8_t* first = out + ptrdiff_t(r) * repeatRows * shownWidth;
        if (r * repeatRows >= shownHeight) return;
        uint16_t* nativeRow = native ? native + ptrdiff_t(r) * samples : nullptr;
        if (row)
            row(from, samples, rule, first, shownWidth, inPlace ? nullptr : nativeRow);
        else
            std::memcpy(first, from, size_t(shownWidth));
        if (inPlace) LimitInPlace(nativeRow, samples, uint16_t(rule.max));
        if (repeatRows == 2 && r * 2 + 1 < shownHeight)
            std::memcpy(first + shownWidth, first, size_t(shownWidth));
    }
};

struct FramePlan {
    PlaneRows planes[3];
    int planeCount = 0;
    unpack::SampleRule rule;
};

FramePlan PlanOf(const UnpackVariant& variant, const PixelLayout& layout,
                 const LayoutGeometry& geometry, const uint8_t* frame, const UnpackTarget& target) {
    FramePlan plan;
    plan.rule = unpack::RuleOf(layout);
    plan.planeCount = layout.HasChroma() ? 3 : 1;
    const PlanarGeometry& shown = target.geometry;
    const bool inPlace = target.native && frame == reinterpret_cast<const uint8_t*>(target.native);
    ptrdiff_t nativeOffset = 0;
    for (int p = 0; p < plan.planeCount; ++p) {
        const PlaneSpan& span = geometry.planes[p];
        const bool chroma = p > 0;
        // A 4:2:0 or 4:2:2 sample covers two shown columns, a 4:2:0 one two shown rows, when the
        // shown frame is 4:4:4.
        const int32_t columns = chroma && shown.b444 && layout.chromaShiftX ? 2 : 1;
        PlaneRows& plane = plan.planes[p];
        plane.src = frame + span.offset;
        plane.srcStride = span.rowBytes;
        plane.samples = span.width;
        plane.rows = span.height;
        plane.out =
            target.shown + (chroma ? shown.lumaBytes + (p - 1) * ptrdiff_t(shown.chromaBytes) : 0);
        plane.shownWidth = chroma ? shown.chromaWidth : shown.width;
        plane.shownHeight = chroma ? shown.chromaHeight : shown.height;
        plane.repeatRows = chroma && shown.b444 && layout.chromaShiftY ? 2 : 1;
        plane.shiftY = chroma ? layout.chromaShiftY : 0;
        plane.native = target.native ? target.native + nativeOffset : nullptr;
        plane.inPlace = inPlace;
        nativeOffset += ptrdiff_t(span.width) * span.height;
        const int32_t bytes = layout.SampleBytes();
        if (bytes == 1 && span.step == 1 && columns == 1) continue; // a copy
        plane.row = variant.rowFor({bytes, layout.bigEndian, span.step / bytes, columns});
    }
    return plan;
}

// The rows of every plane that luma rows [begin, end) cover, a row of each plane in turn, so that
// the planes an interleaved or packed row holds are taken from it while it is in the cache.
// `begin` is a multiple of every plane's row subsampling.
void ConvertRows(const FramePlan& plan, int32_t begin, int32_t end) {
    for (int32_t r = begin; r < end; ++r)
        for (int p = 0; p < plan.planeCount; ++p) {
            const PlaneRows& plane = plan.planes[p];
            const int32_t mask = (1 << plane.shiftY) - 1;
            if ((r & mask) == 0 && (r >> plane.shiftY) < plane.rows)
                plane.Convert(r >> plane.shiftY, plan.rule);
        }
}

} // namespace

std::optional<PlanarGeometry> ComputePlanarGeometry(int32_t width, int32_t height, bool b444) {
    if (width < 1 || height < 1) return std::nullopt;
    PlanarGeometry g;
    g.width = width;
    g.height = height;
    g.b444 = b444;
    const int64_t luma = int64_t(width) * height;
    const int64_t cw = b444 ? width : ChromaSamples(width, 1);
    const int64_t ch = b444 ? height : ChromaSamples(height, 1);
    const int64_t frame = luma + 2 * cw * ch;
    if (frame > INT32_MAX) return std::nullopt;
    g.lumaBytes = static_cast<int32_t>(luma);
    g.chromaWidth = static_cast<int32_t>(cw);
    g.chromaHeight = static_cast<int32_t>(ch);
    g.chromaBytes = static_cast<int32_t>(cw * ch);
    g.frameBytes = static_cast<int32_t>(frame);
    return g;
}

bool NativeIsStored(const PixelLayout& layout) {
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    return layout.depth > 8 && !layout.highBits && !layout.vFirst &&
           layout.bigEndian != kLittleEndian &&
           (layout.chroma == ChromaArrangement::Planar || layout.chroma == ChromaArrangement::None);
}

bool ReadsAsShown(const PixelLayout& layout, bool shown444) {
    if (!layout.IsPlanar8()) return false;
    if (!layout.HasChroma()) return !shown444;
    const bool is444 = layout.chromaShiftX == 0 && layout.chromaShiftY == 0;
    const bool is420 = layout.chromaShiftX == 1 && layout.chromaShiftY == 1;
    return shown444 ? is444 : is420;
}

void UnpackFrameWith(const UnpackVariant& variant, const PixelLayout& layout,
                     const LayoutGeometry& geometry, const uint8_t* frame,
                     const UnpackTarget& target) {
    const FramePlan plan = PlanOf(variant, layout, geometry, frame, target);
    const int32_t rows = geometry.height;
    CRowBandPool& pool = CRowBandPool::Shared();
    const int32_t bands = BandCountFor(int64_t(geometry.width) * rows, pool.Threads());
    if (bands <= 1) {
        ConvertRows(plan, 0, rows);
        return;
    }
    // Bands start on even rows, so a 4:2:0 chroma row stays with its two luma rows.
    pool.Run(rows, 2, bands, [&](RowBand band) { ConvertRows(plan, band.begin, band.end); });
}

void UnpackFrame(const PixelLayout& layout, const LayoutGeometry& geometry, const uint8_t* frame,
                 const UnpackTarget& target) {
    UnpackFrameWith(FastestUnpack(), layout, geometry, frame, target);
}

void FillNativeBlack(const PixelLayout& layout, const LayoutGeometry& geometry, uint16_t* native) {
    const size_t luma = size_t(geometry.width) * size_t(geometry.height);
    std::fill_n(native, luma, uint16_t{0});
    const size_t chroma = 2 * size_t(geometry.chromaWidth) * size_t(geometry.chromaHeight);
    std::fill_n(native + luma, chroma, static_cast<uint16_t>(1u << (layout.depth - 1)));
}
