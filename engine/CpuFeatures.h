// What the processor can run, for choosing among a kernel's variants at run time: a table of
// variants, slowest first, each with a `supported` test, and the last one that passes is used.
#pragma once

#include <span>

namespace cpu {

inline bool Always() {
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
inline bool HasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

inline bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

// The last of `variants` whose `supported()` is true; the first must always be.
template <class Variant> const Variant& FastestSupported(std::span<const Variant> variants) {
    const Variant* chosen = &variants.front();
    for (const Variant& v : variants)
        if (v.supported()) chosen = &v;
    return *chosen;
}

} // namespace cpu
