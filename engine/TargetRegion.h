// A region of code compiled for one instruction set: every function defined between
// OSTRAND_BEGIN_TARGET("avx2") and OSTRAND_END_TARGET, templates and their instantiations
// included, carries that target, and nothing outside the region does. The dispatcher calls into a
// region only on a processor that has the instructions. Include the standard headers a region
// needs before it begins, so that their inline functions stay compiled for the baseline.
#pragma once

#define OSTRAND_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define OSTRAND_BEGIN_TARGET(isa)                                                                  \
    OSTRAND_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define OSTRAND_END_TARGET OSTRAND_PRAGMA(clang attribute pop)
#else
#define OSTRAND_BEGIN_TARGET(isa) OSTRAND_PRAGMA(GCC push_options) OSTRAND_PRAGMA(GCC target(isa))
#define OSTRAND_END_TARGET OSTRAND_PRAGMA(GCC pop_options)
#endif
