// The view's zoom steps beside the 2x Zoom: 1/4, 1/2, 1, 2, 4, 8, 16, 32 and 64, and the
// arithmetic between picture pixels and screen pixels at each of them.
//
// Enlarged, every picture pixel becomes a square of `in` x `in` screen pixels (pixels repeated,
// never smoothed). Reduced, every `out`-th picture pixel of every `out`-th row is shown, the one at
// the top-left of its block: what the screen shows is always a real sample.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>

struct ZoomScale {
    int32_t in = 1;  // screen pixels per picture pixel when enlarging
    int32_t out = 1; // picture pixels per screen pixel when reducing; one of the two is 1
    friend bool operator==(const ZoomScale&, const ZoomScale&) = default;
};

inline constexpr ZoomScale kActualPixels{1, 1};
inline constexpr std::array<ZoomScale, 9> kZoomSteps{
    {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {16, 1}, {32, 1}, {64, 1}}};

// The step `steps` places above (positive) or below (negative) `scale`, held at the smallest and
// the largest step. A scale that is not a step counts as 1:1.
ZoomScale ZoomStepFrom(ZoomScale scale, int steps);

// The largest step at which the whole displayed picture (both pictures of a dual pair, side by
// side) fits a client area of `clientWidth` x `clientHeight` with its 5-pixel margins; the
// smallest step when none does.
ZoomScale FitZoomStep(int64_t clientWidth, int64_t clientHeight, int64_t width, int64_t height,
                      int dual);

// Screen pixels that `pictureLength` picture pixels take, a reduced block that is cut short
// included.
int64_t ScreenLength(int64_t pictureLength, ZoomScale scale);
// Picture pixels that `screenLength` screen pixels reach into, a partly shown pixel included.
int64_t PictureLengthCovering(int64_t screenLength, ZoomScale scale);
// The picture offset a scroll position (in screen pixels) stands for, and back.
int64_t PictureOffsetOf(int64_t position, ZoomScale scale);
int64_t ScrollPositionOf(int64_t pictureOffset, ZoomScale scale);

// `a` / `b` rounded down, for `b` > 0: the pixel of `b` screen pixels that an offset `a` from a
// block's start falls in, also left of or above the block.
template <std::integral T> constexpr T FloorDiv(T a, T b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The text the view writes over each pixel from this step on: the luminance value, and from the
// next the chroma values too.
inline constexpr int32_t kLumaTextZoom = 16;
inline constexpr int32_t kChromaTextZoom = 32;
