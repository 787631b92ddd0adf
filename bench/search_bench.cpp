// The difference search over a whole pair, timed: `ostrand_bench_search WIDTH HEIGHT a b [runs]`
// searches from frame 0 for the next differing frame (on an identical pair: every frame read and
// compared) and prints the best run's seconds and the bytes read per second from both files.
// bench/compare_vs_ffmpeg.sh runs it beside `cmp` on the same pair.
#include "compare/DifferenceSearch.h"
#include "compare/PairFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: ostrand_bench_search WIDTH HEIGHT a.yuv b.yuv [runs]\n");
        return 2;
    }
    PairSource pair;
    pair.paths = {argv[3], argv[4]};
    pair.layout = kYuv420p;
    const auto geometry = ComputeLayoutGeometry(kYuv420p, std::atoi(argv[1]), std::atoi(argv[2]));
    if (!geometry) return 2;
    pair.geometry = *geometry;
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    try {
        PairFiles files(pair);
        double best = 1e30;
        SearchOutcome outcome;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            outcome = FindDifference(files, 0, SearchDirection::Next);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        const double bytes = 2.0 * double(files.CommonFrameCount()) * double(geometry->frameBytes);
        std::printf("search: %.4f s, %.2f GB/s, %s\n", best, bytes / best / 1e9,
                    outcome.kind == SearchOutcome::Found ? "found a difference" : "no difference");
    } catch (const PairFileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
