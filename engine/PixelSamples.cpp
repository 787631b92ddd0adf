#include "engine/PixelSamples.h"

#include "engine/VidSeq.h"

#include <algorithm>

ShownPlanes ShownPlanesOf(const CVidSeq& seq) {
    return ShownPlanes{
        seq.m_nWidth,      seq.m_nHeight,       seq.m_nLumaBytes,        seq.m_nChromaBytes,
        seq.m_nLumaStride, seq.m_nChromaStride, seq.ShownGeometry().b444};
}

int64_t LumaRowOffset(const ShownPlanes& layout, int32_t y) {
    return int64_t{layout.lumaStride} * y;
}

int64_t ChromaRowOffset(const ShownPlanes& layout, int32_t y) {
    // In 4:2:0 picture rows 2j and 2j + 1 share chroma row j.
    const int64_t chromaRow = layout.b444 ? y : y / 2;
    return int64_t{layout.lumaBytes} + layout.chromaStride * chromaRow;
}

int32_t ChromaColumn(const ShownPlanes& layout, int32_t x) {
    if (layout.b444) return x;
    if (layout.chromaStride <= 0) return -1;
    return std::min(x / 2, layout.chromaStride - 1);
}

YuvSample SampleAt(const ShownPlanes& layout, const uint8_t* frame, int32_t x, int32_t y) {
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

YuvSample NativeSampleAt(const FrameSamples& frame, int32_t x, int32_t y) {
    YuvSample s;
    s.y = frame.native[0][int64_t{frame.nativeStride[0]} * y + x];
    if (frame.chromaWidth <= 0 || frame.chromaHeight <= 0 || !frame.native[1]) {
        s.u = s.v = int32_t(1) << (frame.layout.depth - 1);
        return s;
    }
    const int32_t cx = NativeChromaColumn(frame, x), cy = NativeChromaRow(frame, y);
    s.u = frame.native[1][int64_t{frame.nativeStride[1]} * cy + cx];
    s.v = frame.native[2][int64_t{frame.nativeStride[2]} * cy + cx];
    return s;
}

// Each chroma sample covers as many pixels as the plane is narrower (shorter), the last one of an
// odd size only what is left.
int32_t NativeChromaColumn(const FrameSamples& frame, int32_t x) {
    const int32_t across = (frame.width + frame.chromaWidth - 1) / frame.chromaWidth;
    return std::min(x / across, frame.chromaWidth - 1);
}

int32_t NativeChromaRow(const FrameSamples& frame, int32_t y) {
    const int32_t down = (frame.height + frame.chromaHeight - 1) / frame.chromaHeight;
    return std::min(y / down, frame.chromaHeight - 1);
}

YuvSample FileSampleAt(const ShownPlanes& layout, const FrameSamples& frame, int32_t x, int32_t y) {
    return frame.native[0] ? NativeSampleAt(frame, x, y) : SampleAt(layout, frame.shown[0], x, y);
}

void FileSamplesOfRow(const ShownPlanes& layout, const FrameSamples& frame, int32_t x0,
                      int32_t count, int32_t y, YuvSample* out) {
    // The kind of frame once for the row, each pixel's samples as for one.
    if (frame.native[0])
        for (int32_t i = 0; i < count; ++i)
            out[i] = NativeSampleAt(frame, x0 + i, y);
    else
        for (int32_t i = 0; i < count; ++i)
            out[i] = SampleAt(layout, frame.shown[0], x0 + i, y);
}

bool ReadDisplayedSample(const CVidSeq& seq, bool dual, int32_t x, int32_t y, YuvSample* out) {
    // Buffers that do not match the geometry yet are not read.
    if (!seq.GeometryIsSetUp() || (dual && !seq.HasDualPicture())) return false;
    if (x < 0 || y < 0 || x >= seq.m_nWidth || y >= seq.m_nHeight) return false;
    const FrameSamples frame = dual ? seq.DualSamples() : seq.PrimarySamples();
    if (!frame) return false;
    *out = FileSampleAt(ShownPlanesOf(seq), frame, x, y);
    return true;
}
