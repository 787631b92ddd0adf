/*
 * Holds two tables of compositions, one per input type, each pairing a function with a test of the
 * processor. The span functions expose a whole table, and the Fastest functions pick one entry
 * from it. Off x86, each table has just its scalar entry.
 */
#include "engine/ComposeSimd.h"

#include "engine/ComposeDeep.h"
#include "engine/CpuFeatures.h"

namespace {

constexpr ComposeVariant kVariants[] = {
    {"scalar", ComposeScalar, cpu::Always},
#if defined(__x86_64__) || defined(__i386__)
    {"ssse3", ComposeSsse3, cpu::HasSsse3},
    {"avx2", ComposeAvx2, cpu::HasAvx2},
#endif
};

constexpr NativeComposeVariant kNativeVariants[] = {
    {"scalar", ComposeNativeScalar, cpu::Always},
#if defined(__x86_64__) || defined(__i386__)
    {"ssse3", ComposeNativeSsse3, cpu::HasSsse3},
    {"avx2", ComposeNativeAvx2, cpu::HasAvx2},
#endif
};

} // namespace

std::span<const ComposeVariant> ComposeVariants() {
    return kVariants;
}

void (*FastestCompose())(const ComposeInput&) {
    // Initialised once, even when first calls coincide; later calls only return the pointer.
    static void (*const fastest)(const ComposeInput&) =
        cpu::FastestSupported<ComposeVariant>(kVariants).compose;
    return fastest;
}

std::span<const NativeComposeVariant> NativeComposeVariants() {
    return kNativeVariants;
}

void (*FastestNativeCompose())(const NativeComposeInput&) {
    static void (*const fastest)(const NativeComposeInput&) =
        cpu::FastestSupported<NativeComposeVariant>(kNativeVariants).compose;
    return fastest;
}
