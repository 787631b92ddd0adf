// How many processors this process may run on.
#pragma once

#include <cstdint>

// The processors of the calling thread's affinity mask (as `nproc` counts them): fewer than the
// machine has where the program runs under `taskset`, in a container given some of the cores, or
// in a cgroup cpuset. The machine's count where the mask cannot be read; never less than 1.
int32_t AvailableProcessors();
