#include "engine/PixelSamples.h"

#include "engine/VidSeq.h"

#include <algorithm>

PlaneLayout PlaneLayoutOf(const CVidSeq& seq) {
    return PlaneLayout{seq.m_nWidth,       seq.m_nHeight,     seq.m_nLumaBytes,
                       seq.m_nChromaBytes, seq.m_nLumaStride, seq.m_nChromaStride,
                       seq.ShownGeometry().b444};
}

int64_t LumaRowOffset(const PlaneLayout& layout, int32_t y) {
    return int64_t{layout.lumaStride} * y;
}

int64_t ChromaRowOffset(const PlaneLayout& layout, int32_t y) {
    // In 4:2:0 picture rows 2j and 2j + 1 share chroma row j.
    const int64_t chromaRow = layout.b444 ? y : y / 2;
    return int64_t{layout.lumaBytes} + layout.chromaStride * chromaRow;
}

int32_t ChromaColumn(const PlaneLayout& layout, int32_t x) {
    if (layout.b444) return x;
    if (layout.chromaStride <= 0) return -1;
    return std::min(x / 2, layout.chromaStride - 1);
}

YuvSample SampleAt(const PlaneLayout& layout, const uint8_t* frame, int32_t x, int32_t y) {
    YuvSample s;
    s.y = frame[LumaRowOffset(layout, y) + x];
    const int32_t column = ChromaColumn(layout, x);
    if (column < 0) {
        s.u = s.v = 128;
        return s;
    }
    const int64_t u = ChromaRowOffset(layout, y) + column;
    s.u = frame[u];
    s.v = frame[u + layout.chromaBytes];
    return s;
}

bool ReadDisplayedSample(const CVidSeq& seq, bool dual, int32_t x, int32_t y, YuvSample* out) {
    // Buffers that do not match the geometry yet are not read.
    if (!seq.GeometryIsSetUp() || (dual && !seq.HasDualPicture())) return false;
    if (x < 0 || y < 0 || x >= seq.m_nWidth || y >= seq.m_nHeight) return false;
    const uint8_t* frame = dual ? seq.m_pDualFrame.get() : seq.m_pFrame.get();
    *out = SampleAt(PlaneLayoutOf(seq), frame, x, y);
    return true;
}
