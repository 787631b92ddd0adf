/*
 * Pairs each row converter with the check that tells whether this processor can run it, and hands
 * out the whole table or the fastest entry that passes. A converter must not run where its check
 * fails.
 */
#include "formats/UnpackVariants.h"

#include "engine/CpuFeatures.h"

namespace {

unpack::RowFunction ScalarRowFor(const unpack::RowKind& kind) {
    return unpack::RowFor<unpack::ScalarRow>(kind);
}

constexpr UnpackVariant kVariants[] = {
    {"scalar", ScalarRowFor, cpu::Always},
#if defined(__x86_64__) || defined(__i386__)
    {"ssse3", UnpackRowSsse3, cpu::HasSsse3},
    {"avx2", UnpackRowAvx2, cpu::HasAvx2},
#endif
};

} // namespace

std::span<const UnpackVariant> UnpackVariants() {
    return kVariants;
}

const UnpackVariant& FastestUnpack() {
    // Initialised once even if several threads make the first call together.
    static const UnpackVariant& fastest = cpu::FastestSupported<UnpackVariant>(kVariants);
    return fastest;
}
