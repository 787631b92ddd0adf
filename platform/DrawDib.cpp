#include "platform/DrawDib.h"

#include <algorithm>

HDRAWDIB DrawDibOpen() { return new DrawDibContext; }

void DrawDibClose(HDRAWDIB hdd) { delete hdd; }

bool DrawDibBegin(HDRAWDIB hdd, HDC, int dxDst, int dyDst, const BITMAPINFOHEADER* header,
                  int dxSrc, int dySrc, unsigned) {
    if (!hdd || !header) return false;
    *hdd = DrawDibContext{dxDst, dyDst, dxSrc, dySrc, true};
    return true;
}

bool DrawDibEnd(HDRAWDIB hdd) {
    if (!hdd) return false;
    hdd->begun = false;
    return true;
}

bool DrawDibRealize(HDRAWDIB hdd, HDC, bool) { return hdd != nullptr; }

bool DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst,
                 const BITMAPINFOHEADER* header, const void* bits, int xSrc, int ySrc, int dxSrc,
                 int dySrc, unsigned) {
    if (!hdd || !hdc || !header || !bits || dxSrc <= 0 || dySrc <= 0) return false;
    const int bitmapWidth = header->biWidth;
    const int bitmapHeight = header->biHeight;
    // The stretch is a whole factor per direction (1 or 2 here); clipping keeps it.
    const int zx = std::max(1, dxDst / dxSrc);
    const int zy = std::max(1, dyDst / dySrc);
    if (xSrc < 0) {
        xDst -= xSrc * zx;
        dxSrc += xSrc;
        xSrc = 0;
    }
    if (ySrc < 0) {
        yDst -= ySrc * zy;
        dySrc += ySrc;
        ySrc = 0;
    }
    dxSrc = std::min(dxSrc, bitmapWidth - xSrc);
    dySrc = std::min(dySrc, bitmapHeight - ySrc);
    if (dxSrc <= 0 || dySrc <= 0) return false;
    hdc->StretchDib(*header, static_cast<const uint8_t*>(bits), xDst, yDst, dxSrc * zx, dySrc * zy,
                    xSrc, ySrc, dxSrc, dySrc);
    return true;
}
