// The measures of a pair of frames at their own sample depth: per plane the squared error, its
// PSNR against the peak 2^depth - 1 and the largest absolute difference, and the first sample at
// which the frames differ. Planes that are equal have no PSNR: they are "identical".
#pragma once

#include "compare/FrameView.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A sample of a frame: its plane (0 Y, 1 U, 2 V) and its place in that plane's own samples.
struct SamplePosition {
    int32_t plane = 0;
    int32_t x = 0, y = 0;
    bool operator==(const SamplePosition&) const = default;
};

struct PlaneMeasure {
    uint64_t squaredSum = 0; // sum of squared differences
    uint64_t samples = 0;    // samples in the plane
    uint32_t largestAbs = 0; // largest absolute difference
    bool Identical() const { return squaredSum == 0; }
};

struct PairMeasures {
    std::array<PlaneMeasure, 3> planes{};
    int32_t planeCount = 0;
    int32_t depth = 8;
    std::optional<SamplePosition> firstDifference; // empty when the frames are equal

    bool Identical() const { return !firstDifference; }
    uint32_t LargestAbs() const;
    double Peak() const { return static_cast<double>((uint32_t{1} << depth) - 1); }
    // PSNR in dB of one plane; empty when that plane is identical.
    std::optional<double> Psnr(int32_t plane) const;
    // The 6:1:1 weighted average of the planes' PSNR (Y alone for a grey frame). Identical planes
    // have no PSNR and are left out, the weights of the others kept; empty when all are identical.
    std::optional<double> WeightedPsnr() const;
};

// PSNR in dB of a mean squared error against a peak value; empty for an error of 0.
std::optional<double> PsnrOf(double meanSquaredError, double peak);
// The 6:1:1 weighted average of up to three PSNR values, leaving out the empty ones.
std::optional<double> WeightedAverage(const std::array<std::optional<double>, 3>& psnr,
                                      int32_t planeCount);

// Measures `b` against `a`. The frames must have the same shape (SameShape); nothing is allocated.
PairMeasures MeasureFrames(const FrameView& a, const FrameView& b);

// The first sample at which the frames differ, found without measuring the rest.
std::optional<SamplePosition> FirstDifference(const FrameView& a, const FrameView& b);

// The status text of a pair: "PSNR 41.23 / 44.02 / 44.80 dB (42.01)", an identical plane written
// "identical" in its place, or "identical" alone when the frames are equal.
std::string PsnrText(const PairMeasures& m);
// The same into a caller's buffer of `size` bytes (for paths that allocate nothing per frame);
// returns the length written.
size_t FormatPsnrText(const PairMeasures& m, char* out, size_t size);
