// Address-space limits for tests that make memory run short in a child process.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve far more address space than such a limit leaves.
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// The bytes of address space the process uses now.
inline size_t AddressSpaceInUse() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(pages) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}
