#include "platform/AddressSpace.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The process's address space in use now: the first figure of /proc/self/statm, in pages.
uint64_t AddressSpaceInUse() {
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

bool AddressSpaceLeft(uint64_t margin) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const uint64_t inUse = AddressSpaceInUse();
    return inUse < limit.rlim_cur && limit.rlim_cur - inUse >= margin;
}
