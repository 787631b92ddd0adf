#include "platform/PainterDC.h"

#include <QPainter>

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

const QImage& CPainterDC::WrapBitmap(const BITMAPINFOHEADER& header, const uint8_t* bits) {
    const qsizetype pitch = static_cast<qsizetype>(DibRowPitch(header.biWidth));
    if (m_image.constBits() != bits || m_image.width() != header.biWidth ||
        m_image.height() != header.biHeight || m_image.bytesPerLine() != pitch)
        m_image = QImage(bits, header.biWidth, header.biHeight, pitch, QImage::Format_BGR888);
    return m_image;
}

void CPainterDC::StretchDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                            int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc) {
    if (!m_painter || !bits || header.biWidth <= 0 || header.biHeight <= 0 ||
        header.biBitCount != 24)
        return;
    // A header that promises more rows than its image size holds is not read past its end.
    if (DibRowPitch(header.biWidth) * header.biHeight > int64_t(header.biSizeImage)) return;
    const QImage& image = WrapBitmap(header, bits);
    // The first row in memory is the bottom row on the screen: the source block's top row in
    // memory is its bottom row on the screen, so the block is drawn upside down.
    const QRect source(xSrc, header.biHeight - ySrc - dySrc, dxSrc, dySrc);
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->translate(xDst - m_origin.x(), yDst - m_origin.y() + dyDst);
    m_painter->scale(1, -1);
    m_painter->drawImage(QRect(0, 0, dxDst, dyDst), image, source);
    m_painter->restore();
}
