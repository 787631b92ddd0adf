// The built-in conversion: four YUV-to-RGB contribution tables, indexed by a chroma sample, with Y
// taken as stored. They are filled from the coefficients below by truncation, and the vector
// compositions compute the same entries from exact integer formulas.
#pragma once

#include <array>
#include <cstdint>

inline constexpr double kVtoR = 1.1398;
inline constexpr double kUtoG = -0.3983;
inline constexpr double kVtoG = -0.5805;
inline constexpr double kUtoB = 2.0279;

// table[i] = (i - 128) * coefficient, truncated toward zero.
void FillContributionTable(int32_t table[256], double coefficient);

// Every entry of a built-in table is an integer function of d = i - 128: its magnitude is
// whole * |d| + ((|d| * fraction) >> 16), its sign that of d, flipped for a negative coefficient.
// The fractions lie in the middle of the range of values that reproduce all 256 entries.
struct ContributionFormula {
    int32_t whole;
    uint16_t fraction;
    bool negative;
};

inline constexpr ContributionFormula kVtoRFormula{1, 9168, false};
inline constexpr ContributionFormula kUtoGFormula{0, 26101, true};
inline constexpr ContributionFormula kVtoGFormula{0, 38044, true};
inline constexpr ContributionFormula kUtoBFormula{2, 1829, false};

constexpr int32_t ContributionOf(const ContributionFormula& f, int32_t i) {
    const int32_t d = i - 128;
    const int32_t a = d < 0 ? -d : d;
    const int32_t magnitude = f.whole * a + ((a * f.fraction) >> 16);
    return (d < 0) != f.negative ? -magnitude : magnitude;
}

using ContributionTable = std::array<int32_t, 256>;

constexpr ContributionTable TableOf(const ContributionFormula& f) {
    ContributionTable t{};
    for (int32_t i = 0; i < 256; ++i)
        t[i] = ContributionOf(f, i);
    return t;
}
