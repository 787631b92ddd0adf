/*
 * Turns stored text into an accepted frame rate.
 */
#include "window/FrameRateRange.h"

#include "platform/CNumbers.h"

double StoredFrameRate(const std::string& text) {
    const std::optional<double> rate = ScanDouble(text.c_str());
    // The negated range test also sends NaN to the default.
    if (!rate || !(*rate >= kSmallestFrameRate && *rate <= kLargestFrameRate))
        return kDefaultFrameRate;
    return *rate + 0.0; // -0 is 0
}
