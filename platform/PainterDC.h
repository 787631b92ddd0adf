// A window's drawing surface during one paint, in the window's own coordinates: (0, 0) is its
// outer top-left corner, border included.
#pragma once

#include "platform/CWnd.h"
#include "platform/DrawDib.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

class CPainterDC : public CDeviceContext {
public:
    // Draws through `painter` until End. `painterOrigin` is where the painter's (0, 0) lies in
    // window coordinates; `clipBox` is the area being painted, in window coordinates.
    void Begin(QPainter* painter, QPoint painterOrigin, QRect clipBox);
    void End();
    bool IsPainting() const { return m_painter != nullptr; }

    CRect GetClipBox() const;
    void FillSolidRect(const CRect& rect, const QColor& colour);

    // Copies a block of the bottom-up 24-bit bitmap, 1:1 or enlarged by a whole factor, without
    // smoothing. Nothing happens outside a paint.
    void StretchDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                    int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc) override;

private:
    // The bitmap as an image over the caller's bytes, rebuilt only when the bitmap changes.
    const QImage& WrapBitmap(const BITMAPINFOHEADER& header, const uint8_t* bits);

    QPainter* m_painter = nullptr;
    QPoint m_origin;
    QRect m_clipBox;
    QImage m_image;
};
