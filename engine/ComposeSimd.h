// The vector compositions, how one is chosen for this processor, and the exact integer form of the
// colour tables that they compute instead of looking the tables up.
#pragma once

#include "engine/ColourTables.h"
#include "engine/Compose.h"

#include <array>
#include <cstdint>
#include <span>

// Every entry of a colour table is an integer function of d = i - 128: its magnitude is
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

// The vector compositions compute the tables from the formulas, so they serve only inputs whose
// tables hold exactly these values; ComposeFrame hands any other input to ComposeScalar.
bool TablesMatchFormulas(const ComposeInput& in);

struct ComposeVariant {
    const char* name;
    void (*compose)(const ComposeInput&);
    bool (*supported)(); // whether this processor can run it
};

// Every composition built into the program, ComposeScalar first, then from slow to fast.
std::span<const ComposeVariant> ComposeVariants();

// The fastest variant this processor supports, chosen on the first call.
void (*FastestCompose())(const ComposeInput&);

#if defined(__x86_64__) || defined(__i386__)
void ComposeSsse3(const ComposeInput& in); // 16 pixels at a time
void ComposeAvx2(const ComposeInput& in);  // 32 pixels at a time
#endif
