#include "engine/ComposeSimd.h"

#include "engine/CpuFeatures.h"

namespace {

constexpr ComposeVariant kVariants[] = {
    {"scalar", ComposeScalar, cpu::Always},
#if defined(__x86_64__) || defined(__i386__)
    {"ssse3", ComposeSsse3, cpu::HasSsse3},
    {"avx2", ComposeAvx2, cpu::HasAvx2},
#endif
};

} // namespace

std::span<const ComposeVariant> ComposeVariants() {
    return kVariants;
}

void (*FastestCompose())(const ComposeInput&) {
    static void (*const fastest)(const ComposeInput&) =
        cpu::FastestSupported<ComposeVariant>(kVariants).compose;
    return fastest;
}
