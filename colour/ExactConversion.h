// The exact conversion of a standard, in double precision: the yardstick of the integer tables.
#pragma once

#include "colour/ColourChoice.h"

#include <cstdint>

// Where the samples of a range lie at a bit depth: limited range puts black at 16 and white at
// 235, chroma from 16 to 240, each scaled by 2^(depth - 8); full range uses every code.
struct SampleRange {
    double black, lumaSpan, chromaCentre, chromaSpan;
};

SampleRange RangeOf(bool fullRange, int32_t depth);

// The coefficients of R = Y' + vToR * Pr, G = Y' + uToG * Pb + vToG * Pr, B = Y' + uToB * Pb,
// with Y' from 0 to 1 and Pb, Pr from -0.5 to 0.5.
struct MatrixCoefficients {
    double vToR, uToG, vToG, uToB;
};

MatrixCoefficients CoefficientsOf(const LumaWeights& w);

// Red, green and blue on the scale of 8-bit output (0 to 255), not limited.
struct ExactRgb {
    double r, g, b;
};

ExactRgb ExactRgbOf(const ColourStandard& standard, int32_t depth, int32_t y, int32_t u, int32_t v);

// The nearest whole number, halves up, limited to 0 ... 255.
uint8_t RoundedByte(double value);
