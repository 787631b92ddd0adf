// What the fuzz targets share: a check that stops the run with a message libFuzzer keeps beside
// the failing input.
#pragma once

#include <cstdio>
#include <cstdlib>

// Aborts when `condition` is false, so the fuzzer records the input that broke it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
