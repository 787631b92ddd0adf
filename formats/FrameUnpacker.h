// The unpacking of one frame (formats/FrameUnpack.h), planned once and then run over the whole
// frame or over any stretch of its stored rows. A frame read in parts is unpacked part by part,
// each part right after its read, while its bytes are still in the cache of the core that read
// them, rather than read whole into memory and then fetched back from it.
//
// The stored frame is a run of stored rows, back to back: the rows of the Y plane, of each chroma
// plane of a planar layout, of the U,V plane of an interleaved one, or the rows of a packed frame,
// each of which holds a row of all three planes.
#pragma once

#include "formats/FrameUnpack.h"
#include "formats/PixelLayout.h"
#include "formats/UnpackRows.h"

#include <cstdint>

struct UnpackVariant;

class CFrameUnpacker {
public:
    // The unpacking of the frame at `frame` (geometry.frameBytes bytes) into `target`, with the
    // row converters of `variant`, or the fastest this processor runs.
    CFrameUnpacker(const UnpackVariant& variant, const PixelLayout& layout,
                   const LayoutGeometry& geometry, const uint8_t* frame,
                   const UnpackTarget& target);
    CFrameUnpacker(const PixelLayout& layout, const LayoutGeometry& geometry, const uint8_t* frame,
                   const UnpackTarget& target);

    const uint8_t* Frame() const { return m_frame; }
    uint32_t FrameBytes() const { return m_frameBytes; }

    // The start of the stored row that holds byte `at`; FrameBytes() from the end on.
    uint32_t RowEdge(uint32_t at) const;
    // The start of the first stored row after the one that holds byte `at`, or FrameBytes().
    uint32_t NextRowEdge(uint32_t at) const;

    // Whether the frame's bytes only pass through on their way to the target, so that a part may
    // be read to any place in the frame's buffer and unpacked from there. Native planes stored in
    // the frame's buffer are the target itself: every part stays where it lies.
    bool PassesThrough() const { return !m_inPlace; }

    // Unpacks the stored rows of [begin, end), both row edges, whose bytes lie at `bytes` (the
    // frame's byte `begin` at bytes[0]). Parts that do not overlap may be unpacked on several
    // threads at once.
    void UnpackPart(uint32_t begin, uint32_t end, const uint8_t* bytes) const;
    // Unpacks the whole frame from Frame(), a large one in bands of rows on the shared row-band
    // pool (parallel/RowBands.h).
    void UnpackAll() const;

private:
    // One plane's part of the conversion: where its rows come from and go to.
    struct PlaneRows {
        unpack::RowFunction row = nullptr; // null: the rows are copied as they are
        const uint8_t* src = nullptr;
        int32_t srcStride = 0, samples = 0, rows = 0;
        uint8_t* out = nullptr;
        int32_t shownWidth = 0, shownHeight = 0;
        int32_t repeatRows = 1; // 2: each row is shown twice (4:2:0 shown as 4:4:4)
        int32_t shiftY = 0;     // of this plane's rows against the luma rows
        uint16_t* native = nullptr;

        // Row `r` of the plane, whose stored samples start at `from`.
        void Convert(int32_t r, const uint8_t* from, const unpack::SampleRule& rule) const;
    };
    // Stored rows that lie back to back and hold the rows of one or more planes.
    struct StoredRows {
        uint32_t offset = 0, rowBytes = 0;
        int32_t rows = 0;
        int planes[3] = {};
        int32_t planeOffset[3] = {}; // of each plane's first sample in a stored row
        int planeCount = 0;

        uint32_t End() const { return offset + rowBytes * uint32_t(rows); }
    };

    void PlanStoredRows(const LayoutGeometry& geometry);
    const StoredRows& RowsHolding(uint32_t at) const;
    // The rows of every plane that luma rows [begin, end) cover, a row of each plane in turn.
    void ConvertLumaRows(int32_t begin, int32_t end) const;

    const uint8_t* m_frame;
    uint32_t m_frameBytes;
    int32_t m_height;
    bool m_inPlace; // the native planes are the frame itself
    unpack::SampleRule m_rule;
    PlaneRows m_planes[3];
    int m_planeCount = 0;
    StoredRows m_stored[3];
    int m_storedCount = 0;
};
