/*
 * Draws parts of bottom-up bitmaps with three bytes per pixel and widens their rows to 32-bit
 * pixels. DrawDibDraw and DrawDibZoom clip the source rectangle to the bitmap, shift the
 * destination to match and hand the rest to the device context. WidenBlockRow finds the source row
 * for one output row of a block, then passes it to PickDibRow when reducing or to ExpandDibRow
 * otherwise, which uses SSSE3 where the processor has it and scalar code for the remainder. A
 * context from DrawDibOpen is owned by the caller until DrawDibClose deletes it.
 */
#include "platform/DrawDib.h"

#include "engine/CpuFeatures.h"
#include "engine/WriteAhead.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

HDRAWDIB DrawDibOpen() {
    return new DrawDibContext;
}

void DrawDibClose(HDRAWDIB hdd) {
    delete hdd;
}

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

bool DrawDibRealize(HDRAWDIB hdd, HDC, bool) {
    return hdd != nullptr;
}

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
        // The destination moves by the clipped source pixels times the factor: xSrc = -3 with zx =
        // 2 moves xDst right by 6 and takes 3 off dxSrc.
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
    // Nothing is left when the source rectangle lies wholly outside the bitmap; the caller then
    // gets false.
    if (dxSrc <= 0 || dySrc <= 0) return false;
    hdc->StretchDib(*header, static_cast<const uint8_t*>(bits), xDst, yDst, dxSrc * zx, dySrc * zy,
                    xSrc, ySrc, dxSrc, dySrc);
    return true;
}

bool DrawDibZoom(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, const BITMAPINFOHEADER* header,
                 const void* bits, int xSrc, int ySrc, int dxSrc, int dySrc, int zoomIn,
                 int zoomOut) {
    if (!hdd || !hdc || !header || !bits || dxSrc <= 0 || dySrc <= 0) return false;
    if (zoomIn < 1 || zoomOut < 1) return false;
    // Reduced, a clipped start moves by whole blocks so the same samples stay picked.
    if (xSrc < 0) {
        // Rounds the overhang up to whole blocks: xSrc = -5 with zoomOut = 4 gives a skip of 8, so
        // xSrc becomes 3 and xDst moves by 2 * zoomIn.
        const int skip = (-xSrc + zoomOut - 1) / zoomOut * zoomOut;
        xDst += skip / zoomOut * zoomIn;
        dxSrc -= skip;
        xSrc += skip;
    }
    if (ySrc < 0) {
        const int skip = (-ySrc + zoomOut - 1) / zoomOut * zoomOut;
        yDst += skip / zoomOut * zoomIn;
        dySrc -= skip;
        ySrc += skip;
    }
    dxSrc = std::min(dxSrc, header->biWidth - xSrc);
    dySrc = std::min(dySrc, header->biHeight - ySrc);
    if (dxSrc <= 0 || dySrc <= 0) return false;
    hdc->ZoomDib(*header, static_cast<const uint8_t*>(bits), xDst, yDst, xSrc, ySrc, dxSrc, dySrc,
                 zoomIn, zoomOut);
    return true;
}

namespace {

void ExpandScalar(const uint8_t* source, int count, int zoom, uint32_t* out) {
    for (int i = 0; i < count; ++i, source += 3) {
        const uint32_t pixel = WidenedDibPixel(source);
        for (int z = 0; z < zoom; ++z)
            *out++ = pixel;
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define OSTRAND_SSSE3 __attribute__((target("ssse3")))

// Sixteen pixels at a time from three whole 16-byte loads, so nothing past the row is read.
OSTRAND_SSSE3 int ExpandSsse3(const uint8_t* source, int count, int zoom, uint32_t* out,
                              const uint8_t* next) {
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    // An index of -1 makes the shuffle write a zero byte, which the OR with opaque then turns into
    // FF.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i lowPair = _mm_setr_epi8(0, 1, 2, -1, 0, 1, 2, -1, 3, 4, 5, -1, 3, 4, 5, -1);
    const __m128i highPair = _mm_setr_epi8(6, 7, 8, -1, 6, 7, 8, -1, 9, 10, 11, -1, 9, 10, 11, -1);
    auto* to = reinterpret_cast<__m128i*>(out);
    int done = 0;
    for (; done + 16 <= count; done += 16, source += 48) {
        if (next) _mm_prefetch(reinterpret_cast<const char*>(next + 3 * done), _MM_HINT_T0);
        for (int part = 0; part < zoom; ++part) // each 64 bytes that these 16 pixels write
            AskAheadOfWrite(out + done * zoom + 16 * part);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32));
        // Each holds four pixels in its first twelve bytes.
        const __m128i quads[4] = {a, _mm_alignr_epi8(b, a, 12), _mm_alignr_epi8(c, b, 8),
                                  _mm_srli_si128(c, 4)};
        // The quads start at source bytes 0, 12, 24 and 36; the shuffles ignore the four bytes
        // after each twelve.
        for (const __m128i& q : quads) {
            // Every zoom other than 1 is drawn as 2 here, so the caller must pass only 1 or 2.
            if (zoom == 1) {
                _mm_storeu_si128(to++, _mm_or_si128(_mm_shuffle_epi8(q, spread), opaque));
            } else {
                _mm_storeu_si128(to++, _mm_or_si128(_mm_shuffle_epi8(q, lowPair), opaque));
                _mm_storeu_si128(to++, _mm_or_si128(_mm_shuffle_epi8(q, highPair), opaque));
            }
        }
    }
    return done;
}

#endif

} // namespace

void ExpandDibRow(const uint8_t* source, int count, int zoom, uint32_t* out,
                  const uint8_t* nextRow) {
    if (count <= 0 || zoom <= 0) return;
    int done = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = cpu::HasSsse3();
    if (ssse3 && zoom <= 2) done = ExpandSsse3(source, count, zoom, out, nextRow);
#else
    (void)nextRow;
#endif
    // Finishes what the vector loop left, or does the whole row when it did not run: with count =
    // 20 and done = 16, four pixels remain from source byte 48.
    ExpandScalar(source + 3 * done, count - done, zoom, out + ptrdiff_t(done) * zoom);
}

void PickDibRow(const uint8_t* source, int count, int step, uint32_t* out) {
    for (int i = 0; i < count; ++i)
        out[i] = WidenedDibPixel(source + ptrdiff_t(3) * step * i);
}

void WidenBlockRow(const DibBlock& block, int y, int x0, int x1, uint32_t* out) {
    if (x0 >= x1) return;
    // With zy = 2, rows 6 and 7 both read source row 3; with zy = 1 and reduce = 4, row 3 reads
    // source row 12.
    const int zx = block.zx, reduce = block.reduce, sourceRow = (y / block.zy) * reduce;
    // The first row in memory is the bottom row on the screen.
    const int64_t memoryRow = block.bitmapHeight - 1 - (block.ySrc + sourceRow);
    const uint8_t* row = block.bits + memoryRow * block.pitch + 3 * int64_t{block.xSrc};
    if (reduce > 1) {
        PickDibRow(row + ptrdiff_t(3) * reduce * x0, x1 - x0, reduce, out);
        return;
    }
    // The next source row down the screen lies one pitch earlier in memory; the block's last row
    // has none to prefetch.
    const uint8_t* next = sourceRow + 1 < block.dySrc ? row - block.pitch : nullptr;
    // Source pixels [whole, end) are drawn whole; the rest are parts of an enlarged pixel.
    const int whole = (x0 + zx - 1) / zx, end = std::max(x1 / zx, whole);
    // With zx = 2, x0 = 3 and x1 = 9, whole is 2 and end is 4: x = 3 shows pixel 1, pixels 2 and 3
    // are doubled, and x = 8 shows pixel 4.
    int x = x0;
    // The limit x1 matters when the whole span lies inside one enlarged pixel, as with zx = 4, x0
    // = 1 and x1 = 3.
    for (; x < std::min(whole * zx, x1); ++x)
        *out++ = WidenedDibPixel(row + 3 * (x / zx));
    if (end > whole) {
        ExpandDibRow(row + 3 * whole, end - whole, zx, out, next ? next + 3 * whole : nullptr);
        out += ptrdiff_t(end - whole) * zx;
        x = end * zx;
    }
    for (; x < x1; ++x)
        *out++ = WidenedDibPixel(row + 3 * (x / zx));
}
