#include "engine/ComposeSimd.h"

#include <cstring>

namespace {

// The tables as the colour conversion fills them, evaluated while compiling.
constexpr ContributionTable TruncatedTable(double coefficient) {
    ContributionTable t{};
    for (int32_t i = 0; i < 256; ++i)
        t[i] = static_cast<int32_t>((i - 128) * coefficient);
    return t;
}

constexpr ContributionTable kVtoRTable = TableOf(kVtoRFormula);
constexpr ContributionTable kUtoGTable = TableOf(kUtoGFormula);
constexpr ContributionTable kVtoGTable = TableOf(kVtoGFormula);
constexpr ContributionTable kUtoBTable = TableOf(kUtoBFormula);

static_assert(kVtoRTable == TruncatedTable(kVtoR));
static_assert(kUtoGTable == TruncatedTable(kUtoG));
static_assert(kVtoGTable == TruncatedTable(kVtoG));
static_assert(kUtoBTable == TruncatedTable(kUtoB));

bool Same(const int32_t* table, const ContributionTable& expected) {
    return table && std::memcmp(table, expected.data(), sizeof expected) == 0;
}

bool Always() {
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
bool HasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

constexpr ComposeVariant kVariants[] = {
    {"scalar", ComposeScalar, Always},
#if defined(__x86_64__) || defined(__i386__)
    {"ssse3", ComposeSsse3, HasSsse3},
    {"avx2", ComposeAvx2, HasAvx2},
#endif
};

} // namespace

bool TablesMatchFormulas(const ComposeInput& in) {
    return Same(in.tabVtoR, kVtoRTable) && Same(in.tabUtoG, kUtoGTable) &&
           Same(in.tabVtoG, kVtoGTable) && Same(in.tabUtoB, kUtoBTable);
}

std::span<const ComposeVariant> ComposeVariants() {
    return kVariants;
}

void (*FastestCompose())(const ComposeInput&) {
    static void (*const fastest)(const ComposeInput&) = [] {
        void (*chosen)(const ComposeInput&) = ComposeScalar;
        for (const ComposeVariant& v : kVariants)
            if (v.supported()) chosen = v.compose;
        return chosen;
    }();
    return fastest;
}
