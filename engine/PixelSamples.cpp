#include "engine/PixelSamples.h"

#include "engine/VidSeq.h"

#include <algorithm>
#include <limits>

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

namespace {

// Walks the chroma columns of pixels x0, x0 + 1, ...: each of `across` pixels shares one, and
// those past the last column take the last, as NativeChromaColumn has them, without a division a
// pixel.
class ChromaColumns {
public:
    ChromaColumns(int32_t x0, int32_t across, int32_t last)
        : m_column(x0 / across), m_left(across - x0 % across), m_across(across), m_last(last) {}
    int32_t Next() {
        const int32_t column = std::min(m_column, m_last);
        if (--m_left == 0) {
            m_left = m_across;
            ++m_column;
        }
        return column;
    }

private:
    int32_t m_column, m_left, m_across, m_last;
};

void NativeSamplesOfRow(const FrameSamples& frame, int32_t x0, int32_t count, int32_t y,
                        YuvSample* out) {
    const uint16_t* const luma = frame.native[0] + int64_t{frame.nativeStride[0]} * y + x0;
    if (frame.chromaWidth <= 0 || frame.chromaHeight <= 0 || !frame.native[1]) {
        const int32_t neutral = int32_t(1) << (frame.layout.depth - 1);
        for (int32_t i = 0; i < count; ++i)
            out[i] = YuvSample{luma[i], neutral, neutral};
        return;
    }
    const int32_t cy = NativeChromaRow(frame, y);
    const uint16_t* const u = frame.native[1] + int64_t{frame.nativeStride[1]} * cy;
    const uint16_t* const v = frame.native[2] + int64_t{frame.nativeStride[2]} * cy;
    const int32_t across = (frame.width + frame.chromaWidth - 1) / frame.chromaWidth;
    ChromaColumns columns(x0, across, frame.chromaWidth - 1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t cx = columns.Next();
        out[i] = YuvSample{luma[i], u[cx], v[cx]};
    }
}

void ShownSamplesOfRow(const ShownPlanes& layout, const uint8_t* frame, int32_t x0, int32_t count,
                       int32_t y, YuvSample* out) {
    const uint8_t* const luma = frame + LumaRowOffset(layout, y) + x0;
    if (!layout.b444 && layout.chromaStride <= 0) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = YuvSample{luma[i], 128, 128};
        return;
    }
    const uint8_t* const u = frame + ChromaRowOffset(layout, y);
    const uint8_t* const v = u + layout.chromaBytes;
    // ChromaColumn's columns: one a pixel in 4:4:4, one for two in 4:2:0.
    ChromaColumns columns(x0, layout.b444 ? 1 : 2,
                          layout.b444 ? std::numeric_limits<int32_t>::max()
                                      : layout.chromaStride - 1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t cx = columns.Next();
        out[i] = YuvSample{luma[i], u[cx], v[cx]};
    }
}

} // namespace

void FileSamplesOfRow(const ShownPlanes& layout, const FrameSamples& frame, int32_t x0,
                      int32_t count, int32_t y, YuvSample* out) {
    // What FileSampleAt reads for each pixel, with the row's places found once: a zoomed paint
    // reads every pixel it shows this way.
    if (count <= 0) return;
    if (frame.native[0])
        NativeSamplesOfRow(frame, x0, count, y, out);
    else
        ShownSamplesOfRow(layout, frame.shown[0], x0, count, y, out);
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
