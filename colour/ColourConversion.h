// A colour conversion in integers, as the composition uses it: a luminance part that holds the
// offset and scale of the range, and four chroma contributions, all in fixed point. For samples
// y, u, v of `depth` bits each channel is the whole of a sum (WholeOf):
//   red   = whole(luma(y) + vToR(v))
//   green = whole(luma(y) + uToG(u) + vToG(v))
//   blue  = whole(luma(y) + uToB(u))
// each then limited to 0 ... 255, where whole(sum) = (sum + round) >> fractionBits.
// The built-in conversion is the case of Y as stored, no fraction and no rounding. At 8 bits the
// luminance part of every standard conversion is whole but for the offset of the range (Y itself
// in full range, the floor of Y scaled in limited range), and the offset is rounded with the
// contributions, once for the pixels that share one: the sums are then only added and limited, as
// the built-in ones are. Deeper samples keep their sums in fine fixed point and round each one.
// Every standard conversion follows exact integer formulas of the sample, which the vector
// compositions compute; at 8 bits the parts are also kept as tables for the scalar composition, and
// deeper samples, with up to 65,536 values, have no tables at all.
#pragma once

#include "colour/ColourChoice.h"

#include <cstdint>

// How the vector compositions compute the parts of a conversion.
enum class ConversionForm : uint8_t {
    Builtin, // the built-in formulas (colour/BuiltinTables.h), Y as stored
    Full,    // contribution formulas, Y as stored (8-bit full range)
    Limited, // contribution formulas, a whole luminance of Y scaled (8-bit limited range)
    Scaled,  // contribution formulas, Y scaled in fixed point (samples deeper than 8 bits)
};

// Whether a form's luminance part is whole and its contributions are rounded one by one.
constexpr bool HasWholeParts(ConversionForm form) {
    return form == ConversionForm::Full || form == ConversionForm::Limited;
}

// The fraction of the sums of every standard conversion, at every depth: units of 2^-5 of output.
inline constexpr int32_t kFractionBits = 5;

struct ColourConversion {
    ConversionForm form = ConversionForm::Builtin;
    int32_t depth = 8; // bits per sample, 8 to 16; the tables, 8 bits only, have 256 entries
    const int32_t* luma = nullptr;
    const int32_t* vToR = nullptr;
    const int32_t* uToG = nullptr;
    const int32_t* vToG = nullptr;
    const int32_t* uToB = nullptr;
    int32_t fractionBits = 0;
    int32_t round = 0; // a half, 2^(fractionBits - 1), or none

    // The formulas of the forms Full, Limited and Scaled, on samples moved to the top of 16 bits.
    // A product is the magnitude ((i << (16 - depth)) * |k|) >> 16 with the sign of k, and each
    // channel's offset takes away the products of the centre of the chroma range. The luminance
    // is y << kFractionBits in 8-bit full range; in 8-bit limited range the product of y and
    // lumaScale is in whole output steps, shifted as far, and lumaOffset is added in the sums'
    // units.
    int16_t lumaScale = 0, lumaOffset = 0;
    int16_t kVtoR = 0, kUtoG = 0, kVtoG = 0, kUtoB = 0; // kVtoR, kUtoB >= 0; kUtoG, kVtoG <= 0
    int16_t offsetR = 0, offsetG = 0, offsetB = 0;

    bool operator==(const ColourConversion&) const = default;
};

// A sample of `depth` bits moved to the top of 16 bits.
constexpr int32_t AtTop(int32_t i, int32_t depth) {
    return i * (1 << (16 - depth));
}

// The formula of a product of forms Full, Limited and Scaled: a floor of its magnitude, signed.
constexpr int32_t ProductOf(int16_t k, int32_t i, int32_t depth = 8) {
    const int32_t magnitude = (AtTop(i, depth) * (k < 0 ? -k : k)) >> 16;
    return k < 0 ? -magnitude : magnitude;
}

// The four contributions of forms Full, Limited and Scaled, each channel's offset on one of its
// own.
constexpr int32_t VtoROf(const ColourConversion& c, int32_t v) {
    return ProductOf(c.kVtoR, v, c.depth) + c.offsetR;
}
constexpr int32_t UtoGOf(const ColourConversion& c, int32_t u) {
    return ProductOf(c.kUtoG, u, c.depth) + c.offsetG;
}
constexpr int32_t VtoGOf(const ColourConversion& c, int32_t v) {
    return ProductOf(c.kVtoG, v, c.depth);
}
constexpr int32_t UtoBOf(const ColourConversion& c, int32_t u) {
    return ProductOf(c.kUtoB, u, c.depth) + c.offsetB;
}

// The product of the luminance of the forms Limited and Scaled (lumaScale is positive): in whole
// output steps in the one, in the sums' units in the other.
constexpr int32_t LumaProductOf(const ColourConversion& c, int32_t y) {
    return (AtTop(y, c.depth) * c.lumaScale) >> 16;
}

// The formula of the luminance part of the form Scaled.
constexpr int32_t ScaledLumaOf(const ColourConversion& c, int32_t y) {
    return LumaProductOf(c, y) + c.lumaOffset;
}

// A sum of the parts of a conversion in whole output units, not yet limited.
constexpr int32_t WholeOf(const ColourConversion& c, int32_t sum) {
    return (sum + c.round) >> c.fractionBits;
}

// The formula of an 8-bit luminance table of any form.
constexpr int32_t LumaOf(const ColourConversion& c, int32_t y) {
    switch (c.form) {
    case ConversionForm::Builtin:
        return y;
    case ConversionForm::Full:
        return y << kFractionBits;
    case ConversionForm::Limited:
        return (LumaProductOf(c, y) << kFractionBits) + c.lumaOffset;
    case ConversionForm::Scaled:
        return ScaledLumaOf(c, y);
    }
    return y;
}

// The built-in conversion over four built-in tables (the sequence state's own), Y as stored.
ColourConversion BuiltinConversion(const int32_t* vToR, const int32_t* uToG, const int32_t* vToG,
                                   const int32_t* uToB);

// The conversion of a standard choice for 8-bit samples, built once and kept for the process.
// For Built-in, the conversion over the built-in tables as they are filled.
const ColourConversion& ConversionOf(ColourChoice choice);

// Whether every table of an 8-bit conversion holds what its form's formulas give, so that a
// vector composition computes the same picture.
bool TablesFollowFormulas(const ColourConversion& c);

// The formulas of a standard at a depth of 8 to 16 bits, rounded from the exact coefficients,
// without tables (ConversionOf adds them at 8 bits), in units of 2^-kFractionBits. 8-bit samples
// take the form Full or Limited by their range, deeper samples the form Scaled in both ranges.
// The built-in choice has no such form; its tables take 8 bits.
ColourConversion FormulasOf(const ColourStandard& standard, int32_t depth);
