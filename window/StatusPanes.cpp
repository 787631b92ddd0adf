/*
 * Both functions build a new string from their arguments alone and keep no state between calls.
 */
#include "window/StatusPanes.h"

#include "platform/CNumbers.h"

namespace {

constexpr size_t kFramePaneDigits = 4;

} // namespace

std::string FramePaneTemplate(size_t shownLength) {
    return std::string(shownLength > kFramePaneDigits ? shownLength : kFramePaneDigits, '9');
}

std::string LengthPaneText(int64_t frames, const std::string& format, double framesPerSecond) {
    // The rate as the frame-rate dialog shows it: 25, 29.97, 23.976.
    std::string text = format + " " + FormatDouble("%.15g", framesPerSecond) + " fps";
    // Zero is a real count and shows as "of 0"; a negative one leaves the prefix out.
    if (frames >= 0) text = "of " + std::to_string(frames) + "  " + text;
    return text;
}
