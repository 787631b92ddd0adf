/*
 * Fills a table by truncation and checks at compile time that each integer formula yields the same
 * 256 entries, so changing only one of them stops the build.
 */
#include "colour/BuiltinTables.h"

namespace {

// The tables as FillContributionTable fills them, evaluated while compiling.
constexpr ContributionTable TruncatedTable(double coefficient) {
    ContributionTable t{};
    for (int32_t i = 0; i < 256; ++i)
        t[i] = static_cast<int32_t>((i - 128) * coefficient);
    return t;
}

// At i = 0, -(128 + (128 * 9168 >> 16)) = -145, as -145.8944 truncates.
static_assert(TableOf(kVtoRFormula) == TruncatedTable(kVtoR));
static_assert(TableOf(kUtoGFormula) == TruncatedTable(kUtoG));
static_assert(TableOf(kVtoGFormula) == TruncatedTable(kVtoG));
static_assert(TableOf(kUtoBFormula) == TruncatedTable(kUtoB));

} // namespace

void FillContributionTable(int32_t table[256], double coefficient) {
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<int32_t>((i - 128) * coefficient);
}
