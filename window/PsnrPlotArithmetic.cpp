/*
 * Converts frames to columns and decibel values to rows of a plot area, and columns back to
 * frames, and rounds a value range to labelled steps.
 */
#include "window/PsnrPlotArithmetic.h"

#include <algorithm>
#include <cmath>

int32_t XOfFrame(const PlotScale& s, int64_t frame) {
    if (s.frames <= 1) return s.left;
    const double t = static_cast<double>(frame - 1) / static_cast<double>(s.frames - 1);
    return s.left + static_cast<int32_t>(std::lround(t * (s.width - 1)));
}

int64_t FrameAtX(const PlotScale& s, int32_t x) {
    if (s.frames <= 1 || s.width <= 1) return 1;
    const double t = static_cast<double>(x - s.left) / static_cast<double>(s.width - 1);
    const auto frame =
        static_cast<int64_t>(std::llround(t * static_cast<double>(s.frames - 1))) + 1;
    return std::clamp<int64_t>(frame, 1, s.frames);
}

int32_t YOfDb(const PlotScale& s, double db) {
    const double span = s.highDb - s.lowDb;
    const double t = span > 0.0 ? (db - s.lowDb) / span : 0.5;
    const auto y = s.top + (s.height - 1) - static_cast<int32_t>(std::lround(t * (s.height - 1)));
    return std::clamp(y, s.top, s.top + s.height - 1);
}

DbRange RoundDbRange(double low, double high) {
    // The negated test also catches NaN in either bound, which yields the default range of 0 to 1.
    if (!(high >= low)) return {};
    const double span = std::max(high - low, 1.0);
    double step = 1.0;
    // The smallest step that fits the span at most eight times wins: 31.2 to 44.7 spans 13.5, step
    // 2 gives 6.75, so the range becomes 30 to 46.
    for (double candidate : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0})
        if (span / candidate <= 8.0) {
            step = candidate;
            break;
        }
    const double roundLow = std::floor(low / step) * step;
    double roundHigh = std::ceil(high / step) * step;
    if (roundHigh <= roundLow) roundHigh = roundLow + step;
    return {roundLow, roundHigh, step};
}
