/*
 * Converts one sample triple in floating point: RangeOf places the codes, CoefficientsOf derives
 * the matrix from two luma weights, and ExactRgbOf combines them without limiting, which is left
 * to RoundedByte.
 */
#include "colour/ExactConversion.h"

#include <algorithm>
#include <cmath>

SampleRange RangeOf(bool fullRange, int32_t depth) {
    const double scale = std::ldexp(1.0, depth - 8);
    const double centre = std::ldexp(1.0, depth - 1);
    if (fullRange) {
        const double top = std::ldexp(1.0, depth) - 1;
        return {0.0, top, centre, top};
    }
    // At 10 bits the scale is 4: black 64, luma span 876, centre 512, chroma span 896.
    return {16 * scale, 219 * scale, centre, 224 * scale};
}

MatrixCoefficients CoefficientsOf(const LumaWeights& w) {
    const double kg = 1 - w.kr - w.kb;
    // For BT.709 kg is 0.7152 and the first coefficient 2 * (1 - 0.2126) = 1.5748.
    return {2 * (1 - w.kr), -2 * w.kb * (1 - w.kb) / kg, -2 * w.kr * (1 - w.kr) / kg,
            2 * (1 - w.kb)};
}

ExactRgb ExactRgbOf(const ColourStandard& standard, int32_t depth, int32_t y, int32_t u,
                    int32_t v) {
    const SampleRange range = RangeOf(standard.fullRange, depth);
    const MatrixCoefficients m = CoefficientsOf(standard.weights);
    const double luma = (y - range.black) / range.lumaSpan;
    const double pb = (u - range.chromaCentre) / range.chromaSpan;
    const double pr = (v - range.chromaCentre) / range.chromaSpan;
    return {255 * (luma + m.vToR * pr), 255 * (luma + m.uToG * pb + m.vToG * pr),
            255 * (luma + m.uToB * pb)};
}

uint8_t RoundedByte(double value) {
    // Limited before the cast, since converting a double outside the byte's range is undefined.
    return static_cast<uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}
