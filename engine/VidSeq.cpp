#include "engine/VidSeq.h"

#include "colour/BuiltinTables.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::unique_ptr<uint8_t[]> Allocate(int32_t bytes, const FrameGeometry& g) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    if (!buffer)
        throw CGeometryException("There is not enough memory for the frame size " +
                                 std::to_string(g.width) + "x" + std::to_string(g.height) + ".");
    return buffer;
}

} // namespace

CVidSeq::CVidSeq() {
    FillContributionTable(m_tabVtoR, kVtoR);
    FillContributionTable(m_tabUtoG, kUtoG);
    FillContributionTable(m_tabVtoG, kVtoG);
    FillContributionTable(m_tabUtoB, kUtoB);
}

CVidSeq::~CVidSeq() {
    if (m_pDualFile) m_pDualFile->Abort();
}

void CVidSeq::ApplyGeometry() {
    std::string reason;
    const auto g = ComputeFrameGeometry(m_nReqWidth, m_nReqHeight, m_b444, m_bDual, &reason);
    if (!g) throw CGeometryException(reason);

    const int32_t oldWidth = m_nWidth, oldHeight = m_nHeight;
    m_nHeight = g->height;
    m_nWidth = g->width;
    try {
        SetupDisplay();
    } catch (...) {
        m_nWidth = oldWidth;
        m_nHeight = oldHeight;
        throw;
    }
    m_nLumaBytes = g->lumaBytes;
    m_nChromaBytes = g->chromaBytes;
    m_nLumaStride = g->lumaStride;
    m_nChromaStride = g->chromaStride;
    m_nStartOffset = 0;
}

void CVidSeq::SetupDisplay() {
    std::string reason;
    const auto g = ComputeFrameGeometry(m_nWidth, m_nHeight, m_b444, m_bDual, &reason);
    if (!g) throw CGeometryException(reason);

    // Everything new is allocated before anything old is released, so a refusal changes nothing.
    auto bits = Allocate(g->bitmapBytes, *g);
    auto frame = Allocate(g->frameBytes, *g);
    std::unique_ptr<uint8_t[]> dualFrame;
    if (m_bDual) dualFrame = Allocate(g->frameBytes, *g);

    m_bih = BITMAPINFOHEADER{};
    m_bih.biSize = 40;
    m_bih.biWidth = g->bitmapWidth;
    m_bih.biHeight = g->height;
    m_bih.biPlanes = 1;
    m_bih.biBitCount = 24;
    m_bih.biCompression = BI_RGB;
    m_bih.biSizeImage = static_cast<uint32_t>(g->bitmapBytes);

    m_pDisplayBits = std::move(bits);
    m_pFrame = std::move(frame);
    if (m_bDual) {
        m_pDualFrame = std::move(dualFrame);
        m_nDualFrameCapacity = g->frameBytes;
    }
    m_nFrameBytes = g->frameBytes;

    // Until a frame is read the buffers hold a black picture, never stale memory.
    FillBlack(m_pFrame.get(), 0, g->lumaBytes, g->frameBytes);
    if (m_bDual) FillBlack(m_pDualFrame.get(), 0, g->lumaBytes, g->frameBytes);

    DrawStartupPicture();

    if (m_hDrawDib) DrawDibEnd(m_hDrawDib);
    DrawDibBegin(m_hDrawDib, m_hDC, m_bih.biWidth, m_bih.biHeight, &m_bih, m_bih.biWidth,
                 m_bih.biHeight, 0);
    DrawDibRealize(m_hDrawDib, m_hDC, false);
}

void CVidSeq::DrawStartupPicture() {
    const int32_t wb = m_bih.biWidth;
    const int32_t h = m_bih.biHeight;
    const size_t pitch = m_bih.biSizeImage / static_cast<uint32_t>(h);
    // Nothing is allocated here: the new buffers are already in place, and a failure now would
    // leave the record half replaced.
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = m_pDisplayBits.get() + static_cast<size_t>(y) * pitch;
        const double rowQuotient = double(y) / h;
        for (int32_t x = 0; x < wb; ++x) {
            const double s = double(x) / wb + rowQuotient;
            const double v = s * -75.0;
            const int32_t t = static_cast<int32_t>(v);
            row[3 * x] = static_cast<uint8_t>(70 - t);
            row[3 * x + 1] = 0;
            row[3 * x + 2] = 0;
        }
        std::memset(row + 3 * static_cast<size_t>(wb), 0, pitch - 3 * static_cast<size_t>(wb));
    }
}

void CVidSeq::FillBlack(uint8_t* frame, uint32_t from, int32_t lumaBytes, int32_t frameBytes) {
    const uint32_t total = static_cast<uint32_t>(frameBytes);
    if (from >= total) return;
    const uint32_t luma = std::min(static_cast<uint32_t>(lumaBytes), total);
    if (from < luma) std::memset(frame + from, 0, luma - from);
    const uint32_t chromaFrom = std::max(from, luma);
    std::memset(frame + chromaFrom, 128, total - chromaFrom);
}

uint32_t CVidSeq::ReadFrame() {
    if (!m_pFile || !m_pFrame) return 0;
    const uint32_t n = m_pFile->Read(m_pFrame.get(), static_cast<uint32_t>(m_nFrameBytes));
    FillBlack(m_pFrame.get(), n, m_nLumaBytes, m_nFrameBytes);
    return n;
}

uint32_t CVidSeq::ReadDualFrame() {
    // A dual buffer left from an earlier geometry is never read into.
    if (!m_pDualFile || !m_pDualFrame || m_nDualFrameCapacity != m_nFrameBytes) return 0;
    const uint32_t n = m_pDualFile->Read(m_pDualFrame.get(), static_cast<uint32_t>(m_nFrameBytes));
    FillBlack(m_pDualFrame.get(), n, m_nLumaBytes, m_nFrameBytes);
    return n;
}

bool CVidSeq::HasDualPicture() const {
    return m_bDual && m_pDualFrame && m_nDualFrameCapacity == m_nFrameBytes &&
           m_bih.biWidth >= 2 * static_cast<int64_t>(m_nWidth);
}
