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

// The 8-bit tables of one standard, filled from its formulas.
struct StandardTables {
    Table luma, vToR, uToG, vToG, uToB;
    ColourConversion conversion;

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

namespace {

// Whether the vector compositions can compute the luminance of an 8-bit conversion of the form
// Scaled as a multiple of Y: a whole multiple of 256 in lumaScale, below 128 times it.
bool LumaIsWholeMultiple(const ColourConversion& c) {
    return c.lumaScale > 0 && c.lumaScale % 256 == 0 && c.lumaScale / 256 < 128;
}

} // namespace

bool TablesFollowFormulas(const ColourConversion& c) {
    if (c.depth != 8) return false;
    if (c.form == ConversionForm::Builtin)
        return c.fractionBits == 0 && c.round == 0 && c.sumScale == 1 &&
               Follows(c.luma, kIdentity) && Follows(c.vToR, TableOf(kVtoRFormula)) &&
               Follows(c.uToG, TableOf(kUtoGFormula)) && Follows(c.vToG, TableOf(kVtoGFormula)) &&
               Follows(c.uToB, TableOf(kUtoBFormula));
    const bool whole =
        c.form == ConversionForm::Full
            ? c.fractionBits == kFractionBits && c.sumScale == 1
            : c.fractionBits == kScaledFractionBits && c.sumScale > 0 && LumaIsWholeMultiple(c);
    // The vector compositions take the signs of the products as every standard has them.
    const bool signs = c.kVtoR >= 0 && c.kUtoB >= 0 && c.kUtoG <= 0 && c.kVtoG <= 0;
    return whole && signs && c.round == 1 << (c.fractionBits - 1) && LumaFollows(c) &&
           FollowsContribution(c.vToR, c, VtoROf) && FollowsContribution(c.uToG, c, UtoGOf) &&
           FollowsContribution(c.vToG, c, VtoGOf) && FollowsContribution(c.uToB, c, UtoBOf);
}

namespace {

// The largest of four contributions' factors, in output per step of the sample.
double LargestFactor(const MatrixCoefficients& m, double chromaScale) {
    return chromaScale *
           std::max({std::abs(m.vToR), std::abs(m.uToG), std::abs(m.vToG), std::abs(m.uToB)});
}

// The luminance part of 8-bit limited range as a whole multiple a of Y, with the unit of the
// sums and the offset that go with it.
struct WholeLuma {
    int32_t factor = 1, sumScale = 1;
    double offset = 0;
    double Unit() const { return std::ldexp(double(sumScale), -kScaledFractionBits); }
};

WholeLuma WholeLumaOf(const SampleRange& range, double lumaScale, int32_t factor) {
    WholeLuma w;
    w.factor = factor;
    w.sumScale = int32_t(std::lround(std::ldexp(lumaScale, kScaledFractionBits) / factor));
    // factor * unit misses the scale slightly: the offset meets the exact luminance at mid-grey,
    // and takes half a unit for what the floors of the contributions drop on average.
    const double mid = range.black + range.lumaSpan / 2;
    w.offset = std::round((mid - range.black) * lumaScale / w.Unit() - factor * mid + 0.5);
    return w;
}

// How far the luminance parts of every code miss the exact luminance, as a root mean square in
// output units, beside the rounding of the contributions to the unit.
double LumaMiss(const WholeLuma& w, const SampleRange& range, double lumaScale) {
    const double unit = w.Unit();
    double squares = 0;
    for (int32_t y = 0; y < 256; ++y) {
        const double miss = (w.factor * y + w.offset - 0.5) * unit - (y - range.black) * lumaScale;
        squares += miss * miss;
    }
    return std::sqrt(squares / 256 + unit * unit / 8);
}

// Of the factors for which every contribution factor (in the sums' units, times 256) fits 16
// bits, so that the sums and their differences in delta mode fit 16-bit lanes, the one whose
// luminance misses least.
WholeLuma BestWholeLuma(const SampleRange& range, double lumaScale, double largestFactor) {
    WholeLuma best = WholeLumaOf(range, lumaScale, 1);
    for (int32_t a = 2; a < 128; ++a) {
        const WholeLuma w = WholeLumaOf(range, lumaScale, a);
        if (2 * std::lround(largestFactor / w.Unit() * 128) > INT16_MAX) break;
        if (LumaMiss(w, range, lumaScale) < LumaMiss(best, range, lumaScale)) best = w;
    }
    return best;
}

} // namespace

// The factors take samples at the top of 16 bits to units of the sums (sumScale *
// 2^-fractionBits of output).
ColourConversion FormulasOf(const ColourStandard& standard, int32_t depth) {
    const SampleRange range = RangeOf(standard.fullRange, depth);
    const MatrixCoefficients m = CoefficientsOf(standard.weights);
    const double chromaScale = 255 / range.chromaSpan;
    const double lumaScale = 255 / range.lumaSpan;
    ColourConversion c;
    // At 8 bits full range takes Y as it is; deeper full-range codes are not whole output units.
    c.form = standard.fullRange && depth == 8 ? ConversionForm::Full : ConversionForm::Scaled;
    c.depth = depth;
    const bool wholeLuma = c.form == ConversionForm::Scaled && depth == 8;
    const WholeLuma w =
        wholeLuma ? BestWholeLuma(range, lumaScale, LargestFactor(m, chromaScale)) : WholeLuma{};
    if (c.form == ConversionForm::Full) {
        c.fractionBits = kFractionBits;
    } else {
        c.fractionBits = kScaledFractionBits;
        c.sumScale = wholeLuma ? w.sumScale : 1 << (kScaledFractionBits - kFractionBits);
    }
    c.round = 1 << (c.fractionBits - 1);
    const double unit = std::ldexp(double(c.sumScale), -c.fractionBits);
    // (AtTop(y) * k) >> 16 is y * k / 2^depth units.
    c.lumaScale = wholeLuma ? int16_t(w.factor * 256) : Fixed(lumaScale / unit, depth);
    c.lumaOffset = wholeLuma ? int16_t(w.offset) : Fixed(-range.black * lumaScale / unit, 0);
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
