#include "formats/FrameUnpacker.h"

#include "formats/UnpackVariants.h"
#include "parallel/RowBands.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Native planes stored as the frame are unpacked where they lie: the row converter reads each
// word before it writes the word's limited value over it, within the depth the same value.
void CFrameUnpacker::PlaneRows::Convert(int32_t r, const uint8_t* from,
                                        const unpack::SampleRule& rule) const {
    uint8_t* first = out + ptrdiff_t(r) * repeatRows * shownWidth;
    if (r * repeatRows >= shownHeight) return;
    uint16_t* nativeRow = native ? native + ptrdiff_t(r) * samples : nullptr;
    if (row)
        row(from, samples, rule, first, shownWidth, nativeRow);
    else
        std::memcpy(first, from, size_t(shownWidth));
    if (repeatRows == 2 && r * 2 + 1 < shownHeight)
        std::memcpy(first + shownWidth, first, size_t(shownWidth));
}

CFrameUnpacker::CFrameUnpacker(const UnpackVariant& variant, const PixelLayout& layout,
                               const LayoutGeometry& geometry, const uint8_t* frame,
                               const UnpackTarget& target)
    : m_frame(frame), m_frameBytes(uint32_t(geometry.frameBytes)), m_height(geometry.height),
      m_inPlace(target.native && frame == reinterpret_cast<const uint8_t*>(target.native)),
      m_rule(unpack::RuleOf(layout)), m_planeCount(layout.HasChroma() ? 3 : 1) {
    const PlanarGeometry& shown = target.geometry;
    ptrdiff_t nativeOffset = 0;
    for (int p = 0; p < m_planeCount; ++p) {
        const PlaneSpan& span = geometry.planes[p];
        const bool chroma = p > 0;
        // A 4:2:0 or 4:2:2 sample covers two shown columns, a 4:2:0 one two shown rows, when the
        // shown frame is 4:4:4.
        const int32_t columns = chroma && shown.b444 && layout.chromaShiftX ? 2 : 1;
        PlaneRows& plane = m_planes[p];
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
        nativeOffset += ptrdiff_t(span.width) * span.height;
        const int32_t bytes = layout.SampleBytes();
        if (bytes == 1 && span.step == 1 && columns == 1) continue; // a copy
        plane.row = variant.rowFor({bytes, layout.bigEndian, span.step / bytes, columns});
    }
    PlanStoredRows(geometry);
}

CFrameUnpacker::CFrameUnpacker(const PixelLayout& layout, const LayoutGeometry& geometry,
                               const uint8_t* frame, const UnpackTarget& target)
    : CFrameUnpacker(FastestUnpack(), layout, geometry, frame, target) {}

// Planes whose first rows overlap share their stored rows; the stored rows are then put in the
// order of the file.
void CFrameUnpacker::PlanStoredRows(const LayoutGeometry& geometry) {
    for (int p = 0; p < m_planeCount; ++p) {
        const PlaneSpan& span = geometry.planes[p];
        int32_t start = span.offset;
        for (int q = 0; q < m_planeCount; ++q) {
            const PlaneSpan& other = geometry.planes[q];
            if (other.rowBytes == span.rowBytes && other.height == span.height &&
                std::abs(other.offset - span.offset) < span.rowBytes)
                start = std::min(start, other.offset);
        }
        StoredRows* rows = std::find_if(m_stored, m_stored + m_storedCount,
                                        [&](const auto& s) { return s.offset == uint32_t(start); });
        if (rows == m_stored + m_storedCount) {
            ++m_storedCount;
            rows->offset = uint32_t(start);
            rows->rowBytes = uint32_t(span.rowBytes);
            rows->rows = span.height;
        }
        rows->planes[rows->planeCount] = p;
        rows->planeOffset[rows->planeCount] = span.offset - start;
        ++rows->planeCount;
    }
    std::sort(m_stored, m_stored + m_storedCount,
              [](const StoredRows& a, const StoredRows& b) { return a.offset < b.offset; });
}

const CFrameUnpacker::StoredRows& CFrameUnpacker::RowsHolding(uint32_t at) const {
    const StoredRows* rows = m_stored;
    while (rows + 1 < m_stored + m_storedCount && at >= rows->End())
        ++rows;
    return *rows;
}

uint32_t CFrameUnpacker::RowEdge(uint32_t at) const {
    if (at >= m_frameBytes) return m_frameBytes;
    const StoredRows& rows = RowsHolding(at);
    return rows.offset + (at - rows.offset) / rows.rowBytes * rows.rowBytes;
}

uint32_t CFrameUnpacker::NextRowEdge(uint32_t at) const {
    if (at >= m_frameBytes) return m_frameBytes;
    return std::min(RowEdge(at) + RowsHolding(at).rowBytes, m_frameBytes);
}

void CFrameUnpacker::UnpackPart(uint32_t begin, uint32_t end, const uint8_t* bytes) const {
    for (int s = 0; s < m_storedCount; ++s) {
        const StoredRows& stored = m_stored[s];
        if (end <= stored.offset || begin >= stored.End()) continue;
        const uint32_t first = (std::max(begin, stored.offset) - stored.offset) / stored.rowBytes;
        const uint32_t last = (std::min(end, stored.End()) - stored.offset) / stored.rowBytes;
        for (uint32_t r = first; r < last; ++r) {
            const uint8_t* row = bytes + (stored.offset + r * stored.rowBytes - begin);
            for (int i = 0; i < stored.planeCount; ++i)
                m_planes[stored.planes[i]].Convert(int32_t(r), row + stored.planeOffset[i], m_rule);
        }
    }
}

// A row of each plane in turn, so that the planes an interleaved or packed row holds are taken
// from it while it is in the cache. `begin` is a multiple of every plane's row subsampling.
void CFrameUnpacker::ConvertLumaRows(int32_t begin, int32_t end) const {
    for (int32_t r = begin; r < end; ++r)
        for (int p = 0; p < m_planeCount; ++p) {
            const PlaneRows& plane = m_planes[p];
            const int32_t mask = (1 << plane.shiftY) - 1;
            const int32_t row = r >> plane.shiftY;
            if ((r & mask) == 0 && row < plane.rows)
                plane.Convert(row, plane.src + ptrdiff_t(row) * plane.srcStride, m_rule);
        }
}

void CFrameUnpacker::UnpackAll() const {
    const int32_t rows = m_height;
    CRowBandPool& pool = CRowBandPool::Shared();
    const int32_t bands = BandCountFor(int64_t(m_planes[0].samples) * rows, pool.Threads());
    if (bands <= 1) {
        ConvertLumaRows(0, rows);
        return;
    }
    // Bands start on even rows, so a 4:2:0 chroma row stays with its two luma rows.
    pool.Run(rows, 2, bands, [&](RowBand band) { ConvertLumaRows(band.begin, band.end); });
}
