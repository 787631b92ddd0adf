#include "platform/PainterDC.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

void CPainterDC::Begin(QPainter* painter, QPoint painterOrigin, QRect clipBox) {
    m_painter = painter;
    m_origin = painterOrigin;
    m_clipBox = clipBox;
}

void CPainterDC::End() {
    m_painter = nullptr;
}

CRect CPainterDC::GetClipBox() const {
    return CRect{m_clipBox.left(), m_clipBox.top(), m_clipBox.left() + m_clipBox.width(),
                 m_clipBox.top() + m_clipBox.height()};
}

void CPainterDC::FillSolidRect(const CRect& rect, const QColor& colour) {
    if (!m_painter || rect.Width() <= 0 || rect.Height() <= 0) return;
    m_painter->fillRect(
        QRect(rect.left - m_origin.x(), rect.top - m_origin.y(), rect.Width(), rect.Height()),
        colour);
}

bool CPainterDC::ReserveBand(int width) {
    if (width <= m_bandWidth) return true;
    const int rows = static_cast<int>(std::max<int64_t>(1, kBandBytes / (int64_t{4} * width)));
    std::unique_ptr<uint32_t[]> band(new (std::nothrow) uint32_t[size_t(width) * size_t(rows)]);
    if (!band) return false;
    m_bandImage = QImage(reinterpret_cast<const uchar*>(band.get()), width, rows,
                         qsizetype{4} * width, QImage::Format_RGB32);
    m_band = std::move(band);
    m_bandWidth = width;
    m_bandRows = rows;
    return true;
}

namespace {

// The block lies inside a bitmap whose header is sound.
bool BlockInside(const BITMAPINFOHEADER& header, const uint8_t* bits, int xSrc, int ySrc, int dxSrc,
                 int dySrc) {
    if (!bits || header.biWidth <= 0 || header.biHeight <= 0 || header.biBitCount != 24)
        return false;
    // A header that promises more rows than its image size holds is not read past its end.
    const int64_t pitch = DibRowPitch(header.biWidth);
    if (pitch * header.biHeight > int64_t(header.biSizeImage)) return false;
    return dxSrc > 0 && dySrc > 0 && xSrc >= 0 && ySrc >= 0 && dxSrc <= header.biWidth - xSrc &&
           dySrc <= header.biHeight - ySrc;
}

} // namespace

void CPainterDC::StretchDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                            int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc) {
    if (!m_painter || !BlockInside(header, bits, xSrc, ySrc, dxSrc, dySrc)) return;
    const int zx = dxDst / dxSrc, zy = dyDst / dySrc;
    if (zx < 1 || zy < 1) return;
    DrawBlock(header, bits, xDst, yDst, xSrc, ySrc, dxSrc, dySrc, zx, zy, 1);
}

void CPainterDC::ZoomDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                         int xSrc, int ySrc, int dxSrc, int dySrc, int zoomIn, int zoomOut) {
    if (!m_painter || !BlockInside(header, bits, xSrc, ySrc, dxSrc, dySrc)) return;
    if (zoomIn < 1 || zoomOut < 1 || (zoomIn > 1 && zoomOut > 1)) return;
    DrawBlock(header, bits, xDst, yDst, xSrc, ySrc, dxSrc, dySrc, zoomIn, zoomIn, zoomOut);
}

void CPainterDC::DrawBlock(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                           int xSrc, int ySrc, int dxSrc, int dySrc, int zx, int zy, int reduce) {
    const int64_t pitch = DibRowPitch(header.biWidth);
    // Reduced, the block shows ceil(dxSrc / reduce) by ceil(dySrc / reduce) pixels.
    const int columns = (dxSrc + reduce - 1) / reduce, rowsShown = (dySrc + reduce - 1) / reduce;
    const int64_t wide = int64_t{zx} * columns, high = int64_t{zy} * rowsShown;
    if (wide > std::numeric_limits<int>::max() || high > std::numeric_limits<int>::max()) return;
    const int width = int(wide), height = int(high);
    if (!ReserveBand(width)) return;
    const QPoint at(xDst - m_origin.x(), yDst - m_origin.y());

    for (int top = 0; top < height; top += m_bandRows) {
        const int rows = std::min(m_bandRows, height - top);
        for (int r = 0; r < rows; ++r) {
            uint32_t* out = m_band.get() + ptrdiff_t(r) * m_bandWidth;
            const int y = top + r; // row of the block on the screen
            if (r > 0 && y % zy != 0) {
                std::memcpy(out, out - m_bandWidth, size_t(width) * 4);
                continue;
            }
            // The first row in memory is the bottom row on the screen.
            const int sourceRow = ySrc + (y / zy) * reduce;
            const int64_t memoryRow = header.biHeight - 1 - sourceRow;
            const uint8_t* row = bits + memoryRow * pitch + 3 * int64_t{xSrc};
            if (reduce > 1) {
                PickDibRow(row, columns, reduce, out);
                continue;
            }
            const bool last = y / zy + 1 == dySrc;
            ExpandDibRow(row, dxSrc, zx, out, last ? nullptr : row - pitch);
        }
        m_painter->drawImage(at + QPoint(0, top), m_bandImage, QRect(0, 0, width, rows));
    }
}
