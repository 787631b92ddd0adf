#include "formats/UnpackVariants.h"

namespace {

bool Always() {
    return true;
}

unpack::RowFunction ScalarRowFor(const unpack::RowKind& kind) {
    return unpack::RowFor<unpack::ScalarRow>(kind);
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

constexpr UnpackVariant kVariants[] = {
    {"scalar", ScalarRowFor, Always},
#if defined(__x86_64__) || defined(__i386__)
    {"ssse3", UnpackRowSsse3, HasSsse3},
    {"avx2", UnpackRowAvx2, HasAvx2},
#endif
};

} // namespace

std::span<const UnpackVariant> UnpackVariants() {
    return kVariants;
}

const UnpackVariant& FastestUnpack() {
    static const UnpackVariant& fastest = [&]() -> const UnpackVariant& {
        const UnpackVariant* chosen = &kVariants[0];
        for (const UnpackVariant& v : kVariants)
            if (v.supported()) chosen = &v;
        return *chosen;
    }();
    return fastest;
}
