#include "colour/ColourConversion.h"

#include "colour/BuiltinTables.h"
#include "colour/ExactConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using Table = std::array<int32_t, 256>;

constexpr Table IdentityTable() {
    Table t{};
    for (int32_t i = 0; i < 256; ++i)
        t[i] = i;
    return t;
}

constexpr Table kIdentity = IdentityTable();

int16_t Fixed(double value, int32_t bits) {
    return static_cast<int16_t>(std::lround(std::ldexp(value, bits)));
}

// The nearest even fixed-point value: a factor whose products of the centre of the chroma range,
// half the factor, are whole, so that its offset takes them away exactly.
int16_t EvenFixed(double value, int32_t bits) {
    return static_cast<int16_t>(2 * std::lround(std::ldexp(value, bits - 1)));
}

bool FollowsFormulas(const ColourConversion& c);

// The 8-bit tables of one standard, filled from its formulas. They never change, so that whether
// they follow them is known once they are made.
struct StandardTables {
    Table luma, vToR, uToG, vToG, uToB;
    ColourConversion conversion;
    bool follows = false;

    explicit StandardTables(const ColourStandard& standard) {
        ColourConversion& c = conversion;
        c = FormulasOf(standard, 8);
        for (int32_t i = 0; i < 256; ++i) {
            luma[i] = LumaOf(c, i);
            vToR[i] = VtoROf(c, i);
            uToG[i] = UtoGOf(c, i);
            vToG[i] = VtoGOf(c, i);
            uToB[i] = UtoBOf(c, i);
        }
        c.luma = luma.data();
        c.vToR = vToR.data();
        c.uToG = uToG.data();
        c.vToG = vToG.data();
        c.uToB = uToB.data();
        follows = FollowsFormulas(c);
    }
};

struct BuiltinTables {
    int32_t vToR[256], uToG[256], vToG[256], uToB[256];
    ColourConversion conversion;

    BuiltinTables() {
        FillContributionTable(vToR, kVtoR);
        FillContributionTable(uToG, kUtoG);
        FillContributionTable(vToG, kVtoG);
        FillContributionTable(uToB, kUtoB);
        conversion = BuiltinConversion(vToR, uToG, vToG, uToB);
    }
};

bool Follows(const int32_t* table, const Table& expected) {
    if (!table) return false;
    for (int32_t i = 0; i < 256; ++i)
        if (table[i] != expected[i]) return false;
    return true;
}

bool FollowsContribution(const int32_t* table, const ColourConversion& c,
                         int32_t (*formula)(const ColourConversion&, int32_t)) {
    if (!table) return false;
    for (int32_t i = 0; i < 256; ++i)
        if (table[i] != formula(c, i)) return false;
    return true;
}

bool LumaFollows(const ColourConversion& c) {
    if (!c.luma) return false;
    for (int32_t i = 0; i < 256; ++i)
        if (c.luma[i] != LumaOf(c, i)) return false;
    return true;
}

} // namespace

ColourConversion BuiltinConversion(const int32_t* vToR, const int32_t* uToG, const int32_t* vToG,
                                   const int32_t* uToB) {
    ColourConversion c;
    c.form = ConversionForm::Builtin;
    c.luma = kIdentity.data();
    c.vToR = vToR;
    c.uToG = uToG;
    c.vToG = vToG;
    c.uToB = uToB;
    return c;
}

namespace {

using StandardSlots = std::array<std::unique_ptr<const StandardTables>, kColourChoiceCount>;

// The tables of every standard choice, made on the first call and kept for the process.
const StandardSlots& Standards() {
    static const StandardSlots standards = [] {
        StandardSlots tables;
        for (const ColourChoiceInfo& info : ColourChoices())
            if (info.standard)
                tables[size_t(info.choice)] =
                    std::make_unique<const StandardTables>(*info.standard);
        return tables;
    }();
    return standards;
}

} // namespace

const ColourConversion& ConversionOf(ColourChoice choice) {
    static const BuiltinTables builtin;
    const StandardSlots& standards = Standards();
    const size_t slot = size_t(choice);
    if (slot < standards.size() && standards[slot]) return standards[slot]->conversion;
    return builtin.conversion;
}

namespace {

// Whether the luminance of the form Limited, at most 4 output steps a code, keeps every sum
// within 16 bits.
bool LumaFitsWords(const ColourConversion& c) {
    return c.lumaScale > 0 && c.lumaScale <= 4 * 256;
}

bool FollowsFormulas(const ColourConversion& c) {
    if (c.depth != 8) return false;
    if (c.form == ConversionForm::Builtin)
        return c.fractionBits == 0 && c.round == 0 && Follows(c.luma, kIdentity) &&
               Follows(c.vToR, TableOf(kVtoRFormula)) && Follows(c.uToG, TableOf(kUtoGFormula)) &&
               Follows(c.vToG, TableOf(kVtoGFormula)) && Follows(c.uToB, TableOf(kUtoBFormula));
    if (!HasWholeParts(c.form)) return false; // 8-bit samples never take the form Scaled
    const bool whole =
        c.fractionBits == kFractionBits && (c.form == ConversionForm::Full || LumaFitsWords(c));
    // The vector compositions take the signs of the products as every standard has them.
    const bool signs = c.kVtoR >= 0 && c.kUtoB >= 0 && c.kUtoG <= 0 && c.kVtoG <= 0;
    return whole && signs && c.round == 1 << (c.fractionBits - 1) && LumaFollows(c) &&
           FollowsContribution(c.vToR, c, VtoROf) && FollowsContribution(c.uToG, c, UtoGOf) &&
           FollowsContribution(c.vToG, c, VtoGOf) && FollowsContribution(c.uToB, c, UtoBOf);
}

} // namespace

// A composition asks for every frame, or every band of one: a standard conversion as it was made
// is answered without walking its tables again.
bool TablesFollowFormulas(const ColourConversion& c) {
    if (c.form != ConversionForm::Builtin)
        for (const auto& standard : Standards())
            if (standard && standard->conversion == c) return standard->follows;
    return FollowsFormulas(c);
}

namespace {

// How far the luminance offset of 8-bit limited range lies below the exact one, in units of the
// sums (5/32 of an output step). A sum of limited range is rounded twice, in its luminance part
// and in its contribution, and so misses the exact value by up to a step; the 75% colour bars of
// BT.601 and BT.2020 are coded up to a third of a step above their values, and with the exact
// offset two of them come out 2 above. A little lower, every bar lands within 1 of its value, and
// every sum still within 1 of the exact conversion.
constexpr int32_t kLimitedLumaBias = 5;

} // namespace

// The factors take samples at the top of 16 bits to units of the sums (2^-fractionBits of
// output).
ColourConversion FormulasOf(const ColourStandard& standard, int32_t depth) {
    const SampleRange range = RangeOf(standard.fullRange, depth);
    const MatrixCoefficients m = CoefficientsOf(standard.weights);
    const double chromaScale = 255 / range.chromaSpan;
    const double lumaScale = 255 / range.lumaSpan;
    ColourConversion c;
    // At 8 bits the luminance part is whole but for the offset of the range: Y as it is in full
    // range, the floor of Y scaled in limited range. Deeper codes are not whole output units in
    // either range.
    c.form = depth > 8            ? ConversionForm::Scaled
             : standard.fullRange ? ConversionForm::Full
                                  : ConversionForm::Limited;
    c.depth = depth;
    c.fractionBits = kFractionBits;
    c.round = 1 << (c.fractionBits - 1);
    const double unit = std::ldexp(1.0, -kFractionBits);
    const double offset = -range.black * lumaScale;
    if (c.form == ConversionForm::Limited) {
        // The luminance is whole output steps: the floor of y times the scale to 8 fractional
        // bits, the most that a sample at the top of 16 bits leaves.
        c.lumaScale = Fixed(lumaScale, 8);
        // With the half that the floor of the luminance drops on average, less kLimitedLumaBias.
        c.lumaOffset =
            int16_t(Fixed(offset / unit + 0.5 * (1 << kFractionBits), 0) - kLimitedLumaBias);
    } else if (c.form == ConversionForm::Scaled) {
        // (AtTop(y) * k) >> 16 is y * k / 2^depth units.
        c.lumaScale = Fixed(lumaScale / unit, depth);
        c.lumaOffset = Fixed(offset / unit, 0);
    }
    c.kVtoR = EvenFixed(m.vToR * chromaScale / unit, depth);
    c.kUtoG = EvenFixed(m.uToG * chromaScale / unit, depth);
    c.kVtoG = EvenFixed(m.vToG * chromaScale / unit, depth);
    c.kUtoB = EvenFixed(m.uToB * chromaScale / unit, depth);
    // The products of the centre taken away again. Green's two are negated floors, which gain
    // half a unit each on average where red's and blue's floors lose one: a unit less evens them
    // out.
    const int32_t centre = 1 << (depth - 1);
    c.offsetR = int16_t(-ProductOf(c.kVtoR, centre, depth));
    c.offsetB = int16_t(-ProductOf(c.kUtoB, centre, depth));
    c.offsetG = int16_t(-ProductOf(c.kUtoG, centre, depth) - ProductOf(c.kVtoG, centre, depth) - 1);
    return c;
}
