// Test colours given as R'G'B' from 0 to 1, and their codes in a standard at a depth: black, white
// and the 75% colour bars, whose pictures are published values.
#pragma once

#include "colour/ExactConversion.h"

#include <array>
#include <cmath>
#include <cstdint>

struct ColourBar {
    const char* what;
    double r, g, b;
};

inline constexpr ColourBar kColourBars[] = {
    {"black", 0, 0, 0},       {"white", 1, 1, 1},    {"75% white", .75, .75, .75},
    {"yellow", .75, .75, 0},  {"cyan", 0, .75, .75}, {"green", 0, .75, 0},
    {"magenta", .75, 0, .75}, {"red", .75, 0, 0},    {"blue", 0, 0, .75}};

// Y, U and V of a colour coded at `depth`, each rounded to the nearest code.
inline std::array<uint16_t, 3> CodesAt(const ColourStandard& s, int32_t depth, double r, double g,
                                       double b) {
    const SampleRange range = RangeOf(s.fullRange, depth);
    const double kr = s.weights.kr, kb = s.weights.kb;
    const double luma = kr * r + (1 - kr - kb) * g + kb * b;
    const double pb = (b - luma) / (2 * (1 - kb)), pr = (r - luma) / (2 * (1 - kr));
    auto code = [](double x) { return uint16_t(std::floor(x + 0.5)); };
    return {code(range.black + range.lumaSpan * luma),
            code(range.chromaCentre + range.chromaSpan * pb),
            code(range.chromaCentre + range.chromaSpan * pr)};
}
