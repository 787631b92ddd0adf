// The frame size, rate and layout a raw video file's name carries: "foreman_352x288.yuv",
// "park_joy_1080p50.yuv", "clip_1280X720_29.97fps_nv12.yuv". Pure: the name is only looked at.
//
// The name is cut into words at every character that is not a letter or a digit (a '.' between
// two digits stays inside its word: 29.97fps). Then:
//   - a WIDTHxHEIGHT group anywhere in a word (x or X) is a size; with two different sizes in a
//     name the last one is taken;
//   - the words 2160p, 1080p, 720p, 576p, 480p, 4cif, cif, qcif and sif (any case) are sizes; a
//     number right after the p is a rate (1080p50);
//   - a word of a number and "fps" or "hz" is a rate;
//   - a word naming a layout (nv12, yuv420p10le, and the usual other names: i420, yuy2, p010, ...)
//     is that layout; 420, 422 or 444 and 8bit, 10bit, 12bit or 16bit combine into a planar one
//     (10bit alone is yuv420p10le, 422 alone yuv422p).
#pragma once

#include "formats/PixelLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FrameSizeGuess {
    int32_t width = 0, height = 0;
    bool operator==(const FrameSizeGuess&) const = default;
};

struct NameGuess {
    std::optional<FrameSizeGuess> size;
    std::optional<FrameSizeGuess> otherSize; // an earlier, different size the name also holds
    double framesPerSecond = 0.0;            // 0 when the name gives no rate
    std::optional<PixelLayout> layout;

    bool Empty() const { return !size && framesPerSecond <= 0.0 && !layout; }
};

// What `fileName` (a name or a path; only the part after the last '/' is looked at) tells.
NameGuess GuessFromFileName(std::string_view fileName);

// "Size 1920x1080 and 50 fps from the file name", for the parts of `guess` that are used; empty
// when none is. With two sizes in the name it says which one was taken.
std::string DescribeNameGuess(const NameGuess& guess, bool sizeUsed, bool rateUsed,
                              bool layoutUsed);

// "29.97", "50": a rate as the messages write it.
std::string FormatRate(double framesPerSecond);
