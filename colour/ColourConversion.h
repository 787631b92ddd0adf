// A colour conversion in integers, as the composition uses it: a luminance table that holds the
// offset and scale of the range, and four tables of chroma contributions, all in fixed point with
// `fractionBits` fraction bits. For samples y, u, v of `depth` bits:
//   red   = (luma[y] + vToR[v] + round) >> fractionBits
//   green = (luma[y] + uToG[u] + vToG[v] + round) >> fractionBits
//   blue  = (luma[y] + uToB[u] + round) >> fractionBits
// each then limited to 0 ... 255. The built-in tables are the case of Y as stored, no fraction
// and no rounding. For 8-bit samples every table follows an exact integer formula of the sample,
// which the vector compositions compute instead of looking the tables up.
#pragma once

#include "colour/ColourChoice.h"

#include <cstdint>
#include <memory>

// How the vector compositions compute the tables of an 8-bit conversion.
enum class ConversionForm : uint8_t {
    Builtin, // the built-in formulas (colour/BuiltinTables.h), Y as stored
    Full,    // contribution formulas, Y as stored
    Limited, // contribution formulas, Y scaled: ((y * 256 * lumaScale) >> 16) + lumaOffset
};

inline constexpr int32_t kFractionBits = 5;

struct ColourConversion {
    ConversionForm form = ConversionForm::Builtin;
    int32_t depth = 8; // bits per sample; each table has 2^depth entries
    const int32_t* luma = nullptr;
    const int32_t* vToR = nullptr;
    const int32_t* uToG = nullptr;
    const int32_t* vToG = nullptr;
    const int32_t* uToB = nullptr;
    int32_t fractionBits = 0;
    int32_t round = 0; // a half, 2^(fractionBits - 1), or none

    // The 8-bit formulas of the forms Full and Limited. A contribution is
    // ((i - 128) * 256 * k) >> 16; in full range the luminance is y << kFractionBits.
    int16_t lumaScale = 0, lumaOffset = 0;
    int16_t kVtoR = 0, kUtoG = 0, kVtoG = 0, kUtoB = 0;
};

// The formula of a contribution table of forms Full and Limited (arithmetic shift: a floor).
constexpr int32_t ProductOf(int16_t k, int32_t i) {
    return ((i - 128) * 256 * k) >> 16;
}

// The formula of the luminance table of the form Limited.
constexpr int32_t ScaledLumaOf(const ColourConversion& c, int32_t y) {
    return ((y * 256 * c.lumaScale) >> 16) + c.lumaOffset;
}

// The formula of an 8-bit luminance table of any form.
constexpr int32_t LumaOf(const ColourConversion& c, int32_t y) {
    switch (c.form) {
    case ConversionForm::Builtin:
        return y;
    case ConversionForm::Full:
        return y << kFractionBits;
    case ConversionForm::Limited:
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

// A conversion of a standard for samples of more than 8 bits, with tables of its own, rounded
// from the exact coefficients. The built-in choice has no such form; its tables take 8 bits.
class DeepConversion {
public:
    DeepConversion(const ColourStandard& standard, int32_t depth);
    DeepConversion(const DeepConversion&) = delete;
    DeepConversion& operator=(const DeepConversion&) = delete;
    const ColourConversion& conversion() const { return m_conversion; }

private:
    std::unique_ptr<int32_t[]> m_tables;
    ColourConversion m_conversion;
};
