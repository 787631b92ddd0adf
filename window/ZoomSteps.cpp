/*
 * Picks zoom steps by their index in kZoomSteps and converts between picture and screen pixels. In
 * each conversion `out` above 1 selects reduction; otherwise `in` applies. Lengths round up so
 * that partial pixels count, while offsets drop the remainder.
 */
#include "window/ZoomSteps.h"

#include <algorithm>

namespace {

int StepIndex(ZoomScale scale) {
    for (size_t i = 0; i < kZoomSteps.size(); ++i)
        if (kZoomSteps[i] == scale) return static_cast<int>(i);
    // This index must follow kZoomSteps if steps are added below 1:1.
    return 2; // 1:1
}

int64_t CeilDiv(int64_t a, int64_t b) {
    // Ten picture pixels at 1/4 take (10 + 3) / 4 = 3 screen pixels.
    return a <= 0 ? 0 : (a + b - 1) / b;
}

} // namespace

ZoomScale ZoomStepFrom(ZoomScale scale, int steps) {
    const int last = static_cast<int>(kZoomSteps.size()) - 1;
    const int64_t index = std::clamp<int64_t>(int64_t{StepIndex(scale)} + steps, 0, last);
    return kZoomSteps[static_cast<size_t>(index)];
}

ZoomScale FitZoomStep(int64_t clientWidth, int64_t clientHeight, int64_t width, int64_t height,
                      int dual) {
    // Runs from the largest step down, so the first fit wins: a dual pair 300 wide needs 2 * 600 +
    // 10 = 1210 at 2x.
    for (size_t i = kZoomSteps.size(); i-- > 0;) {
        const ZoomScale s = kZoomSteps[i];
        if (dual * ScreenLength(width, s) + 10 <= clientWidth &&
            ScreenLength(height, s) + 10 <= clientHeight)
            return s;
    }
    return kZoomSteps.front();
}

int64_t ScreenLength(int64_t pictureLength, ZoomScale scale) {
    return scale.out > 1 ? CeilDiv(pictureLength, scale.out) : pictureLength * scale.in;
}

int64_t PictureLengthCovering(int64_t screenLength, ZoomScale scale) {
    return scale.out > 1 ? screenLength * scale.out : CeilDiv(screenLength, scale.in);
}

int64_t PictureOffsetOf(int64_t position, ZoomScale scale) {
    return scale.out > 1 ? position * scale.out : position / scale.in;
}

int64_t ScrollPositionOf(int64_t pictureOffset, ZoomScale scale) {
    return scale.out > 1 ? pictureOffset / scale.out : pictureOffset * scale.in;
}
