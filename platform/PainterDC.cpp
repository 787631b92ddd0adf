/*
 * Fills rectangles and draws zoomed 24-bit bitmap blocks with a QPainter that is held between
 * Begin and End. Both bitmap calls validate the source rectangle and meet in DrawBlock, which
 * first tries to write the pixels straight into the painter's image, split among pool threads.
 * When the painter's target or state rules that out, rows are widened into a reused buffer and
 * drawn through the painter. Incoming coordinates are shifted by m_origin, and the listener hears
 * of a change before the pixels change.
 */
#include "platform/PainterDC.h"

#include "parallel/RowBands.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// The painter and listener are borrowed, so both must stay alive until End; without a painter the
// drawing calls return at once.
void CPainterDC::Begin(QPainter* painter, QPoint painterOrigin, QRect clipBox,
                       CPaintListener* listener) {
    m_painter = painter;
    m_listener = listener;
    m_origin = painterOrigin;
    m_clipBox = clipBox;
}

void CPainterDC::End() {
    m_painter = nullptr;
    m_listener = nullptr;
}

// What the caller will draw is unknown here, so the listener is told before the painter is handed
// out. Gives null outside Begin and End.
QPainter* CPainterDC::PainterToDrawOver() const {
    if (m_painter && m_listener) m_listener->WillDrawOver();
    return m_painter;
}

CRect CPainterDC::GetClipBox() const {
    // QRect::right() is the last column inside, so the edges are summed instead: left 10 and width
    // 5 give 15, not 14.
    return CRect{m_clipBox.left(), m_clipBox.top(), m_clipBox.left() + m_clipBox.width(),
                 m_clipBox.top() + m_clipBox.height()};
}

void CPainterDC::FillSolidRect(const CRect& rect, const QColor& colour) {
    if (!m_painter || rect.Width() <= 0 || rect.Height() <= 0) return;
    const QRect r(rect.left - m_origin.x(), rect.top - m_origin.y(), rect.Width(), rect.Height());
    // Only an opaque colour replaces what lies beneath; a translucent one blends with it.
    if (m_listener) {
        if (colour.alpha() == 255)
            m_listener->WillCover(r);
        else
            m_listener->WillDrawOver();
    }
    m_painter->fillRect(r, colour);
}

// The band only grows: a narrower block reuses it with its row length unchanged. At least one row
// is reserved however wide it is, and a failed allocation leaves the old band usable.
bool CPainterDC::ReserveBand(int width) {
    if (width <= m_bandWidth) return true;
    const int rows = static_cast<int>(std::max<int64_t>(1, kBandBytes / (int64_t{4} * width)));
    std::unique_ptr<uint32_t[]> band(new (std::nothrow) uint32_t[size_t(width) * size_t(rows)]);
    if (!band) return false;
    // The image refers to the buffer without owning it, so it is pointed at the new memory before
    // the move below frees the old.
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
    // Subtracting from the bitmap's size, rather than adding offset and extent, cannot overflow.
    return dxSrc > 0 && dySrc > 0 && xSrc >= 0 && ySrc >= 0 && dxSrc <= header.biWidth - xSrc &&
           dySrc <= header.biHeight - ySrc;
}

} // namespace

void CPainterDC::StretchDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                            int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc) {
    if (!m_painter || !BlockInside(header, bits, xSrc, ySrc, dxSrc, dySrc)) return;
    // Division drops any remainder: 7 source pixels over 15 are doubled and fill 14. A destination
    // smaller than the source gives 0 and draws nothing.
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
    const DibBlock block{
        bits,  DibRowPitch(header.biWidth), header.biHeight, xSrc, ySrc, dxSrc, dySrc, zx, zy,
        reduce};
    // The sizes are 64-bit because a zoomed one can exceed the int that QSize holds.
    if (block.Width() > std::numeric_limits<int>::max() ||
        block.Height() > std::numeric_limits<int>::max())
        return;
    const QRect target(QPoint(xDst - m_origin.x(), yDst - m_origin.y()),
                       QSize(int(block.Width()), int(block.Height())));
    if (!DrawIntoImage(block, target)) DrawThroughBands(block, target);
}

// Gives the image only if widened words can be stored unchanged: 32-bit pixels, no painter clip,
// and a shift by whole pixels. Alpha is 255, so the same word suits all three formats. `shift` is
// set only on success.
QImage* CPainterDC::WordImageTarget(QPoint& shift) const {
    QPaintEngine* engine = m_painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || m_painter->hasClipping())
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (image->devicePixelRatio() != 1.0) return nullptr;
    const QTransform t = m_painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) ||
        t.dy() != std::trunc(t.dy()))
        return nullptr;
    shift = QPoint(int(t.dx()), int(t.dy()));
    return image;
}

bool CPainterDC::DrawIntoImage(const DibBlock& block, const QRect& target) {
    QPoint shift;
    QImage* image = WordImageTarget(shift);
    if (!image) return false;
    const QRect placed = target.translated(shift), onImage = placed & image->rect();
    if (m_listener) m_listener->WillCover(onImage.translated(-shift));
    // The painted area's rectangles, met one by one: a region operation would allocate.
    const QRegion clip = m_painter->paintEngine()->systemClip();
    // An empty system clip means no limit, not that nothing may be painted.
    if (clip.isEmpty()) {
        WidenInto(*image, block, placed, onImage);
        return true;
    }
    for (const QRect& r : clip)
        WidenInto(*image, block, placed, r & onImage);
    return true;
}

void CPainterDC::WidenInto(QImage& image, const DibBlock& block, const QRect& placed,
                           const QRect& r) const {
    if (r.isEmpty()) return;
    // The painter draws straight into this memory; constBits keeps the image from detaching it.
    uchar* const base = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    CRowBandPool& pool = CRowBandPool::Shared();
    const int64_t pixels = int64_t(r.width()) * r.height();
    // Each band gets its own CBandPicture, so the row it remembers for copying is never one that
    // another thread is writing.
    pool.Run(r.height(), 1, BandCountFor(pixels, pool.Threads()), [&](RowBand band) {
        CBandPicture picture(block, placed, r, base, stride);
        const QRect rows(r.left(), r.top() + band.begin, r.width(), band.end - band.begin);
        if (m_overlay) {
            m_overlay->WriteRows(image, rows, picture);
            return;
        }
        for (int line = rows.top(); line <= rows.bottom(); ++line)
            picture.Write(line, false);
    });
}

uint32_t* CBandPicture::Write(int line, bool drawnOver) {
    auto* const row = reinterpret_cast<uint32_t*>(m_base + line * m_stride);
    uint32_t* const out = row + m_part.left();
    const int y = line - m_placed.top(), zy = m_block.zy;
    // An enlarged row repeats one above it.
    if (m_clean >= 0 && (m_clean - m_placed.top()) / zy == y / zy)
        std::memcpy(out, reinterpret_cast<const uchar*>(out) + (m_clean - line) * m_stride,
                    size_t(m_part.width()) * 4);
    else {
        // The block may start left of the part: placed at -3 with the part at 0, x0 is 3, the
        // second half of source pixel 1 at zx 2.
        const int x0 = m_part.left() - m_placed.left();
        WidenBlockRow(m_block, y, x0, x0 + m_part.width(), out);
    }
    if (!drawnOver) m_clean = line;
    return row;
}

void CPainterDC::DrawThroughBands(const DibBlock& block, const QRect& target) {
    const int width = target.width(), height = target.height();
    if (!ReserveBand(width)) return;
    if (m_listener) m_listener->WillDrawOver();
    for (int top = 0; top < height; top += m_bandRows) {
        const int rows = std::min(m_bandRows, height - top);
        for (int r = 0; r < rows; ++r) {
            // Rows lie m_bandWidth apart, which may exceed this block's width.
            uint32_t* out = m_band.get() + ptrdiff_t(r) * m_bandWidth;
            const int y = top + r; // row of the block on the screen
            // A band's first row has no predecessor in the buffer, so it is widened even in
            // mid-repeat: with 5-row bands and zy 2, row 5 is widened again and row 7 copies row
            // 6.
            if (r > 0 && y % block.zy != 0)
                std::memcpy(out, out - m_bandWidth, size_t(width) * 4);
            else
                WidenBlockRow(block, y, 0, width, out);
        }
        m_painter->drawImage(target.topLeft() + QPoint(0, top), m_bandImage,
                             QRect(0, 0, width, rows));
    }
}
