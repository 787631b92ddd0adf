#include "parallel/Processors.h"

#include <sched.h>

#include <algorithm>
#include <memory>
#include <thread>

int32_t AvailableProcessors() {
    const int32_t machine = std::max(int32_t(std::thread::hardware_concurrency()), 1);
    // A mask large enough for every processor the machine has, and for more than glibc's
    // fixed-size set holds.
    const int32_t room = std::max(machine, int32_t(CPU_SETSIZE));
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> mask(CPU_ALLOC(size_t(room)),
                                                                [](cpu_set_t* m) { CPU_FREE(m); });
    if (!mask) return machine;
    const size_t bytes = CPU_ALLOC_SIZE(size_t(room));
    CPU_ZERO_S(bytes, mask.get());
    if (sched_getaffinity(0, bytes, mask.get()) != 0) return machine;
    return std::max(int32_t(CPU_COUNT_S(bytes, mask.get())), 1);
}
