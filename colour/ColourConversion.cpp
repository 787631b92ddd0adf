#include "colour/ColourConversion.h"

#include "colour/BuiltinTables.h"
#include "colour/ExactConversion.h"

#include <array>
#include <cmath>
#include <cstddef>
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

// The 8-bit tables of one standard, filled from its formulas.
struct StandardTables {
    Table luma, vToR, uToG, vToG, uToB;
    ColourConversion conversion;

    explicit StandardTables(const ColourStandard& standard) {
        ColourConversion& c = conversion;
        c = FormulasOf(standard, 8);
        for (int32_t i = 0; i < 256; ++i) {
            luma[i] = LumaOf(c, i);
            vToR[i] = ProductOf(c.kVtoR, i);
            uToG[i] = ProductOf(c.kUtoG, i);
            vToG[i] = ProductOf(c.kVtoG, i);
            uToB[i] = ProductOf(c.kUtoB, i);
        }
        c.luma = luma.data();
        c.vToR = vToR.data();
        c.uToG = uToG.data();
        c.vToG = vToG.data();
        c.uToB = uToB.data();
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

bool FollowsProduct(const int32_t* table, int16_t k) {
    if (!table) return false;
    for (int32_t i = 0; i < 256; ++i)
        if (table[i] != ProductOf(k, i)) return false;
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

const ColourConversion& ConversionOf(ColourChoice choice) {
    static const BuiltinTables builtin;
    static const auto standards = [] {
        std::array<std::unique_ptr<const StandardTables>, kColourChoiceCount> tables;
        for (const ColourChoiceInfo& info : ColourChoices())
            if (info.standard)
                tables[size_t(info.choice)] =
                    std::make_unique<const StandardTables>(*info.standard);
        return tables;
    }();
    const size_t slot = size_t(choice);
    if (slot < standards.size() && standards[slot]) return standards[slot]->conversion;
    return builtin.conversion;
}

bool TablesFollowFormulas(const ColourConversion& c) {
    if (c.depth != 8) return false;
    if (c.form == ConversionForm::Builtin)
        return c.fractionBits == 0 && c.round == 0 && Follows(c.luma, kIdentity) &&
               Follows(c.vToR, TableOf(kVtoRFormula)) && Follows(c.uToG, TableOf(kUtoGFormula)) &&
               Follows(c.vToG, TableOf(kVtoGFormula)) && Follows(c.uToB, TableOf(kUtoBFormula));
    return c.fractionBits == kFractionBits && c.round == 1 << (kFractionBits - 1) &&
           LumaFollows(c) && FollowsProduct(c.vToR, c.kVtoR) && FollowsProduct(c.uToG, c.kUtoG) &&
           FollowsProduct(c.vToG, c.kVtoG) && FollowsProduct(c.uToB, c.kUtoB);
}

// The factors take samples at the top of 16 bits to units of 2^-kFractionBits of output, so that
// 8-bit and deeper conversions share their units.
ColourConversion FormulasOf(const ColourStandard& standard, int32_t depth) {
    const SampleRange range = RangeOf(standard.fullRange, depth);
    const MatrixCoefficients m = CoefficientsOf(standard.weights);
    const double chromaScale = 255 / range.chromaSpan;
    const double lumaScale = 255 / range.lumaSpan;
    ColourConversion c;
    // At 8 bits full range takes Y as it is; deeper full-range codes are not whole output units.
    c.form = standard.fullRange && depth == 8 ? ConversionForm::Full : ConversionForm::Scaled;
    c.depth = depth;
    c.fractionBits = kFractionBits;
    c.round = 1 << (kFractionBits - 1);
    // (AtTop(y) * k) >> 16 is y * k / 2^depth, in units of 2^-5.
    c.lumaScale = Fixed(lumaScale, depth + kFractionBits);
    c.lumaOffset = Fixed(-range.black * lumaScale, kFractionBits);
    c.kVtoR = Fixed(m.vToR * chromaScale, depth + kFractionBits);
    c.kUtoG = Fixed(m.uToG * chromaScale, depth + kFractionBits);
    c.kVtoG = Fixed(m.vToG * chromaScale, depth + kFractionBits);
    c.kUtoB = Fixed(m.uToB * chromaScale, depth + kFractionBits);
    return c;
}
