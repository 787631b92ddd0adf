// A window's drawing surface during one paint, in the window's own coordinates: (0, 0) is its
// outer top-left corner, border included.
#pragma once

#include "platform/CWnd.h"
#include "platform/DrawDib.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>

class QPainter;

// A band of rows of a block as they are widened straight into the picture's memory, written one
// row after another by the thread given the band.
class CBandPicture {
public:
    CBandPicture(const DibBlock& block, const QRect& placed, const QRect& part, uchar* base,
                 qsizetype stride)
        : m_block(block), m_placed(placed), m_part(part), m_base(base), m_stride(stride) {}

    // Writes the picture into the part of image line `line` and returns the line (its pixel 0).
    // An enlarged row repeats the last one written of the same source row, unless that one was
    // `drawnOver` (something else was written into it after the picture).
    uint32_t* Write(int line, bool drawnOver);

private:
    const DibBlock& m_block;
    const QRect &m_placed, &m_part; // the block on the image, and the part of it written
    uchar* const m_base;
    const qsizetype m_stride;
    int m_clean = -1; // the last line holding the picture alone
};

// What is drawn over rows of a block as they are widened straight into the picture's memory (the
// values written over zoomed pixels): it writes a band of rows itself, each through the band's
// picture and then over it at once, on the thread given the band, while the row is still in its
// cache. `rows` is the part of the image the band covers (image coordinates); every one of its
// lines is written, top to bottom.
class CRowOverlay {
public:
    virtual void WriteRows(QImage& image, const QRect& rows, CBandPicture& picture) const = 0;

protected:
    ~CRowOverlay() = default;
};

// Told of every write of a paint before it is made (painter coordinates), by a surface that may
// hold an older picture than the window's where the paint leaves the window as it was.
class CPaintListener {
public:
    // All of `rect` inside the area being painted is about to be written over, opaque.
    virtual void WillCover(const QRect& rect) = 0;
    // Something is about to be drawn over what the surface holds.
    virtual void WillDrawOver() = 0;

protected:
    ~CPaintListener() = default;
};

class CPainterDC : public CDeviceContext {
public:
    // Draws through `painter` until End. `painterOrigin` is where the painter's (0, 0) lies in
    // window coordinates; `clipBox` is the area being painted, in window coordinates. `listener`,
    // if any, hears of every write first.
    void Begin(QPainter* painter, QPoint painterOrigin, QRect clipBox,
               CPaintListener* listener = nullptr);
    void End();
    bool IsPainting() const { return m_painter != nullptr; }

    CRect GetClipBox() const;
    void FillSolidRect(const CRect& rect, const QColor& colour);

    // Copies a block of the bottom-up 24-bit bitmap, 1:1 or enlarged by a whole factor, without
    // smoothing. Nothing happens outside a paint, and nothing outside the bitmap is read.
    void StretchDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                    int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc) override;
    void ZoomDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst, int xSrc,
                 int ySrc, int dxSrc, int dySrc, int zoomIn, int zoomOut) override;

    // The painter of the paint under way, and where its (0, 0) lies in window coordinates, for
    // what is drawn over the picture.
    QPainter* Painter() const { return m_painter; }
    // The same painter, to draw over what the paint has drawn so far.
    QPainter* PainterToDrawOver() const;
    QPoint Origin() const { return m_origin; }
    // The 32-bit image the painter draws into, and the offset from painter to image coordinates,
    // when what is drawn may be written into its memory directly (a window's backing store, or an
    // image, unclipped, at a whole-pixel offset); else null. Writes stay inside the paint's area.
    QImage* WordImageTarget(QPoint& shift) const;
    // Drawn over the rows of the blocks widened straight into the image until it is set back to
    // null; nothing draws it when the target is any other.
    void SetRowOverlay(const CRowOverlay* overlay) { m_overlay = overlay; }

private:
    // Where the painter draws into a 32-bit image reached by a whole-pixel offset (a window's
    // backing store, or an image), the block's rows are widened straight into that image, split
    // across the processor's cores, inside the area being painted: one pass over the pixels.
    // Returns false, drawing nothing, for any other target.
    bool DrawIntoImage(const DibBlock& block, const QRect& target);
    // Rows of the block placed at `placed` on `image` widened into the part `r` of it.
    void WidenInto(QImage& image, const DibBlock& block, const QRect& placed, const QRect& r) const;
    // Anywhere else the block is widened to 32-bit pixels, top row first, a band of rows at a time,
    // and each band drawn unscaled: Qt copies such an image row by row into a 32-bit backing store,
    // where it would convert a 24-bit bitmap, flipped, one pixel at a time through its generic
    // path. A band small enough to stay in the processor's cache is still there when Qt copies it.
    static constexpr int64_t kBandBytes = 256 * 1024;
    void DrawThroughBands(const DibBlock& block, const QRect& target);

    // Makes the band at least `width` pixels wide; false when memory runs short. The band grows
    // only, so repeated paints of the same picture allocate nothing.
    bool ReserveBand(int width);
    // The block at a zoom of zx by zy, or reduced by `reduce` both ways.
    void DrawBlock(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                   int xSrc, int ySrc, int dxSrc, int dySrc, int zx, int zy, int reduce);

    QPainter* m_painter = nullptr;
    CPaintListener* m_listener = nullptr;
    const CRowOverlay* m_overlay = nullptr;
    QPoint m_origin;
    QRect m_clipBox;
    std::unique_ptr<uint32_t[]> m_band;
    int m_bandWidth = 0, m_bandRows = 0;
    QImage m_bandImage; // wraps m_band
};
