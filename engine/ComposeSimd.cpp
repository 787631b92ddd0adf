#include "engine/ComposeSimd.h"

namespace {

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
