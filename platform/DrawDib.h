// Drawing a rectangle of a 24-bit bitmap onto a window, unstretched or stretched by two.
//
// HDC is the drawing surface of a window: the window system layer implements CDeviceContext.
// HDRAWDIB remembers the sizes of the last DrawDibBegin. Neither needs a window toolkit here.
#pragma once

#include "platform/Dib.h"

class CDeviceContext {
public:
    virtual ~CDeviceContext() = default;
    // Copies the source rectangle of the bottom-up bitmap (coordinates from its top-left corner,
    // already clipped to the bitmap) to the destination rectangle, without smoothing.
    virtual void StretchDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                            int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc) = 0;
    // The same at any whole zoom: each source pixel `zoomIn` times across and down, or every
    // `zoomOut`-th pixel of every `zoomOut`-th row (the top-left one of each block) when reducing.
    // One of the two is 1.
    virtual void ZoomDib(const BITMAPINFOHEADER& header, const uint8_t* bits, int xDst, int yDst,
                         int xSrc, int ySrc, int dxSrc, int dySrc, int zoomIn, int zoomOut) = 0;
};
using HDC = CDeviceContext*;

struct DrawDibContext {
    int dxDst = 0, dyDst = 0; // destination size of the last DrawDibBegin
    int dxSrc = 0, dySrc = 0; // source size of the last DrawDibBegin
    bool begun = false;
};
using HDRAWDIB = DrawDibContext*;

inline constexpr unsigned DDF_SAME_HDC = 0x0004;
inline constexpr unsigned DDF_SAME_DRAW = 0x0008;

HDRAWDIB DrawDibOpen();
void DrawDibClose(HDRAWDIB hdd);
bool DrawDibBegin(HDRAWDIB hdd, HDC hdc, int dxDst, int dyDst, const BITMAPINFOHEADER* header,
                  int dxSrc, int dySrc, unsigned flags);
bool DrawDibEnd(HDRAWDIB hdd);
bool DrawDibRealize(HDRAWDIB hdd, HDC hdc, bool background);

// Draws the source rectangle into the destination rectangle; a source rectangle reaching outside
// the bitmap is clipped to its edge (and the destination shrunk by the same stretch).
bool DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst,
                 const BITMAPINFOHEADER* header, const void* bits, int xSrc, int ySrc, int dxSrc,
                 int dySrc, unsigned flags);

// Draws the source rectangle at (xDst, yDst) at a whole zoom, enlarged `zoomIn` times or reduced
// to every `zoomOut`-th pixel both ways (see CDeviceContext::ZoomDib); the source rectangle is
// clipped to the bitmap as DrawDibDraw does.
bool DrawDibZoom(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, const BITMAPINFOHEADER* header,
                 const void* bits, int xSrc, int ySrc, int dxSrc, int dySrc, int zoomIn,
                 int zoomOut);

// One pixel of a 24-bit row (blue, green, red) as the 32-bit pixel the rows are widened to.
inline uint32_t WidenedDibPixel(const uint8_t* bgr) {
    return 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | uint32_t(bgr[0]);
}

// Widens `count` pixels of a 24-bit row (blue, green, red) to 32-bit pixels holding blue, green,
// red and 255 in that byte order (0xFFRRGGBB as a native little-endian word, the layout of the
// window system's backing store), writing each pixel `zoom` times side by side. Reads exactly
// 3 * count bytes and writes count * zoom words. `nextRow`, when given, is the row to be widened
// next (3 * count bytes as well): it is fetched into the cache meanwhile, since the rows of a
// bottom-up bitmap are read against the direction the processor's prefetcher follows.
void ExpandDibRow(const uint8_t* source, int count, int zoom, uint32_t* out,
                  const uint8_t* nextRow = nullptr);
// Widens every `step`-th pixel of a 24-bit row, `count` of them, to 32-bit pixels as above.
void PickDibRow(const uint8_t* source, int count, int step, uint32_t* out);

// A block of a bottom-up 24-bit bitmap as it is drawn: the source rectangle (from the bitmap's
// top-left corner, inside the bitmap) enlarged by whole factors, or reduced to every `reduce`-th
// pixel both ways.
struct DibBlock {
    const uint8_t* bits = nullptr;
    int64_t pitch = 0; // bytes from one bitmap row to the next
    int bitmapHeight = 0;
    int xSrc = 0, ySrc = 0, dxSrc = 0, dySrc = 0;
    int zx = 1, zy = 1, reduce = 1;
    // The drawn size: ceil(dxSrc / reduce) by ceil(dySrc / reduce) pixels, enlarged.
    int64_t Width() const { return int64_t{zx} * ((dxSrc + reduce - 1) / reduce); }
    int64_t Height() const { return int64_t{zy} * ((dySrc + reduce - 1) / reduce); }
};

// Writes the pixels [x0, x1) of row y of the drawn block (both counted in drawn pixels from the
// block's top-left corner) as ExpandDibRow and PickDibRow do, so that any part of the block can
// be drawn on its own: a part that starts or ends inside an enlarged pixel gets its share of it.
void WidenBlockRow(const DibBlock& block, int y, int x0, int x1, uint32_t* out);
