// The run settings the side-by-side benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// Initializes Google Benchmark with defaults that make one run's ratios meaningful: five
// repetitions, interleaved at random, of at least 0.2 s each. Flags given on the command line
// come after the defaults and win. False when a flag is not recognized.
inline bool InitializeWithRunDefaults(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.2";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {repetitions, interleave, minTime});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}
