// Compose set side by side with libswscale converting the same frame to 24-bit BGR (nearest
// neighbour, one thread) and with a plain copy of the bytes a composition reads and writes. All
// run in one process, interleaved at random; the summary at the end gives the ratios of the best
// repetitions, which are what the figures mean on a shared, noisy machine.
#include "colour/ColourConversion.h"
#include "engine/Compose.h"
#include "engine/ComposeSimd.h"
#include "engine/FrameGeometry.h"

#include "bench/RunDefaults.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Scene::Of builds its key from both dimensions, and the benchmark names are spelled from them, so
// two entries of kSizes must differ in width or height to stay separate benchmarks.
struct Size {
    int32_t width, height;
};

// Registration and the summary both walk this list, so a size added here is measured and reported
// without further changes.
constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};

struct Mode {
    bool showY, showUV;
    const char* name;
};

// The first entry has to stay the one with both luma and chroma: the dual, delta and per-variant
// benchmarks take kModes[0] while their names say "colour".
constexpr Mode kModes[] = {
    {true, true, "colour"}, {true, false, "luma"}, {false, true, "chroma"}, {false, false, "none"}};

std::string SizeName(Size s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}
const char* FormatName(bool b444) {
    return b444 ? "444" : "420";
}

// A primary and a dual frame of random samples and a bitmap wide enough for both.
class Scene {
public:
    // Both geometries are dereferenced unchecked, so a size must be one that ComputeFrameGeometry
    // accepts in single and in dual form. The buffers are sized from members set earlier in the
    // list, which works because the fields are declared in that same order.
    Scene(Size size, bool b444)
        : m_single(*ComputeFrameGeometry(size.width, size.height, b444, false)),
          m_dual(*ComputeFrameGeometry(size.width, size.height, b444, true)),
          m_frame(size_t(m_single.frameBytes)), m_dualFrame(m_frame.size()),
          m_bits(size_t(m_dual.bitmapBytes)) {
        // The fixed seed, 1920 for 1920 wide 4:2:0 and 1921 for 4:4:4, gives the same samples on
        // each run with the same standard library, so timings do not shift with the content.
        std::mt19937 random(size.width + b444);
        // The distribution draws int because the standard does not allow it a character type such
        // as uint8_t; each draw is narrowed afterwards, and 0 to 255 fits.
        std::uniform_int_distribution<int> byte(0, 255);
        for (uint8_t& b : m_frame)
            b = uint8_t(byte(random));
        for (uint8_t& b : m_dualFrame)
            b = uint8_t(byte(random));
    }

    // Describes one composition over the scene's own buffers. The result holds raw pointers into
    // the scene, so it is usable only while the scene lives. Callers ask for `delta` only together
    // with `dual`, since without `dual` there is no second frame to compare with.
    ComposeInput Input(const Mode& mode, bool dual, bool delta) {
        const FrameGeometry& g = dual ? m_dual : m_single;
        ComposeInput in;
        in.frame = m_frame.data();
        in.dualFrame = dual ? m_dualFrame.data() : nullptr;
        in.width = g.width;
        in.height = g.height;
        in.lumaBytes = g.lumaBytes;
        in.chromaBytes = g.chromaBytes;
        in.lumaStride = g.lumaStride;
        in.chromaStride = g.chromaStride;
        // The format is recovered from the plane sizes: a 4:4:4 chroma plane is as large as the
        // luma plane, while a 4:2:0 one has about a quarter of its samples.
        in.b444 = g.chromaBytes == g.lumaBytes;
        in.showY = mode.showY;
        in.showUV = mode.showUV;
        in.delta = delta;
        in.shift = 3;
        in.colour = &ConversionOf(ColourChoice::Builtin);
        in.bits = m_bits.data();
        in.rowPitch = g.rowPitch;
        in.sizeImage = uint32_t(g.bitmapBytes);
        return in;
    }

    const FrameGeometry& Single() const { return m_single; }
    const uint8_t* Frame() const { return m_frame.data(); }
    uint8_t* Bits() { return m_bits.data(); }

    // Builds the scene on first use and returns the same one afterwards, so repetitions and
    // different benchmarks of one size and format read the same samples. The scenes stay alive
    // until the program exits, which keeps the pointers given out by Input valid. There is no
    // lock, so benchmarks using it must run on one thread.
    static Scene& Of(Size size, bool b444) {
        static std::map<std::pair<int64_t, bool>, std::unique_ptr<Scene>> scenes;
        // Width fills the upper 32 bits of the key and height the lower 32, so 1920x1080 and
        // 1080x1920 get different keys.
        auto& scene = scenes[{int64_t(size.width) << 32 | uint32_t(size.height), b444}];
        if (!scene) scene = std::make_unique<Scene>(size, b444);
        return *scene;
    }

private:
    FrameGeometry m_single, m_dual;
    std::vector<uint8_t> m_frame, m_dualFrame, m_bits;
};

// Times one compose function, either ComposeFrame or the function of a single variant, on a shared
// scene. The input is prepared before the loop, so neither filling the scene nor describing it is
// timed.
void Compose(benchmark::State& state, Size size, bool b444, Mode mode, bool dual, bool delta,
             void (*compose)(const ComposeInput&)) {
    const ComposeInput in = Scene::Of(size, b444).Input(mode, dual, delta);
    for (auto _ : state) {
        compose(in);
        // These two calls make the compiler treat the bitmap as read after each pass, so the
        // writes cannot be dropped as unused.
        benchmark::DoNotOptimize(in.bits);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.width) * in.height);
}

// The bytes a single composition reads and writes, moved by memcpy: the frame into each half
// of a bitmap as large as the picture, so that every byte is written once.
void Copy(benchmark::State& state, Size size, bool b444) {
    Scene& scene = Scene::Of(size, b444);
    const FrameGeometry& g = scene.Single();
    // Three bytes per pixel, as in a 24-bit bitmap without row padding. At 1920x1080 that is
    // 6,220,800 bytes: a tightly packed 4:2:0 frame of 3,110,400 bytes is copied twice, a 4:4:4
    // frame of 6,220,800 bytes once.
    const size_t picture = 3 * size_t(g.width) * size_t(g.height);
    const size_t frame = size_t(g.frameBytes);
    for (auto _ : state) {
        // The last copy is cut to what is left of the picture, so the loop ends exactly at its
        // size even if the frame does not divide it evenly.
        for (size_t done = 0; done < picture; done += frame)
            std::memcpy(scene.Bits() + done, scene.Frame(), std::min(frame, picture - done));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(g.width) * g.height);
}

struct SwsContextDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// libswscale on the same frame, yuv420p or yuv444p to bgr24 with nearest-neighbour sampling and
// one thread, into rows of the bitmap's pitch.
void Swscale(benchmark::State& state, Size size, bool b444) {
    Scene& scene = Scene::Of(size, b444);
    const FrameGeometry& g = scene.Single();
    // The context is allocated empty, given its options and only then initialized, because
    // sws_init_context works from the options set before it. The deleter frees it on the early
    // return too.
    std::unique_ptr<SwsContext, SwsContextDeleter> context(sws_alloc_context());
    const AVPixelFormat source = b444 ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    av_opt_set_int(context.get(), "srcw", g.width, 0);
    av_opt_set_int(context.get(), "srch", g.height, 0);
    av_opt_set_int(context.get(), "src_format", source, 0);
    av_opt_set_int(context.get(), "dstw", g.width, 0);
    av_opt_set_int(context.get(), "dsth", g.height, 0);
    av_opt_set_int(context.get(), "dst_format", AV_PIX_FMT_BGR24, 0);
    av_opt_set_int(context.get(), "sws_flags", SWS_POINT, 0);
    av_opt_set_int(context.get(), "threads", 1, 0);
    if (sws_init_context(context.get(), nullptr, nullptr) < 0) {
        state.SkipWithError("libswscale refused the conversion");
        return;
    }
    // The planes lie one after another in the frame: luma, then two chroma planes of `chromaBytes`
    // each. Packed BGR needs only the first output plane, so the other output entries stay null
    // with a stride of 0.
    const uint8_t* planes[4] = {scene.Frame(), scene.Frame() + g.lumaBytes,
                                scene.Frame() + g.lumaBytes + g.chromaBytes, nullptr};
    const int strides[4] = {g.lumaStride, g.chromaStride, g.chromaStride, 0};
    uint8_t* out[4] = {scene.Bits(), nullptr, nullptr, nullptr};
    const int outStrides[4] = {g.rowPitch, 0, 0, 0};
    for (auto _ : state) {
        // The whole picture goes in as one slice, from row 0 through all `height` rows, so one
        // iteration is one complete frame, as in Compose and Copy.
        sws_scale(context.get(), planes, strides, 0, g.height, out, outStrides);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(g.width) * g.height);
}

// This and the two name functions below serve both registration and the summary's lookup, so a
// name is spelled in one place. An example is "compose/1920x1080/420/colour/dual/fastest".
std::string ComposeName(Size size, bool b444, const char* mode, const char* layout,
                        const char* variant) {
    return std::string("compose/") + SizeName(size) + "/" + FormatName(b444) + "/" + mode + "/" +
           layout + "/" + variant;
}
std::string SwscaleName(Size size, bool b444) {
    return "swscale/" + SizeName(size) + "/" + (b444 ? "yuv444p" : "yuv420p") + "_bgr24_point";
}
std::string CopyName(Size size, bool b444) {
    return "copy/" + SizeName(size) + "/" + FormatName(b444);
}

// The library copies names and arguments, so the temporary strings and loop variables may go
// before the run. Settings that extend the run name, such as UseRealTime with its "/real_time",
// would keep the summary from finding the result under the plain name.
void RegisterAll() {
    for (const Size size : kSizes) {
        for (const bool b444 : {false, true}) {
            for (const Mode& mode : kModes)
                benchmark::RegisterBenchmark(
                    ComposeName(size, b444, mode.name, "single", "fastest").c_str(), Compose, size,
                    b444, mode, false, false, ComposeFrame);
            benchmark::RegisterBenchmark(
                ComposeName(size, b444, "colour", "dual", "fastest").c_str(), Compose, size, b444,
                kModes[0], true, false, ComposeFrame);
            benchmark::RegisterBenchmark(
                ComposeName(size, b444, "colour", "delta", "fastest").c_str(), Compose, size, b444,
                kModes[0], true, true, ComposeFrame);
            benchmark::RegisterBenchmark(SwscaleName(size, b444).c_str(), Swscale, size, b444);
            benchmark::RegisterBenchmark(CopyName(size, b444).c_str(), Copy, size, b444);
        }
        // Each variant this processor runs, in colour 4:2:0, to show what each step buys.
        for (const ComposeVariant& v : ComposeVariants())
            if (v.supported())
                benchmark::RegisterBenchmark(
                    ComposeName(size, false, "colour", "single", v.name).c_str(), Compose, size,
                    false, kModes[0], false, false, v.compose);
    }
}

// Passes every run on to the console and keeps the best time per frame of each benchmark, or
// its median where only the aggregates are reported.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Results are filed under the run name, which carries no "_median" suffix, so a benchmark's
    // repetitions and its median share one key in the two maps.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A failed run has no usable time, and a run without iterations would divide by zero
            // below.
            if (run.error_occurred || run.iterations == 0) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                // The accumulated time is the total over all iterations in seconds: 0.2 s over 100
                // iterations gives 0.002 s per frame. Repetitions of 2.1, 1.9 and 2.0 ms leave 1.9
                // ms in the map.
                const double seconds = run.real_accumulated_time / double(run.iterations);
                auto [it, added] = m_best.emplace(name, seconds);
                if (!added) it->second = std::min(it->second, seconds);
            } else if (run.aggregate_name == "median") {
                // All there is with --benchmark_report_aggregates_only.
                m_median[name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }

    // To be called after the benchmarks have run, since it only reads the collected times.
    // Benchmarks left out by a filter have no time, and their rows are dropped.
    void PrintSummary() const {
        std::printf(
            "\nBest of the repetitions (where only aggregates are reported, their median),\n"
            "milliseconds per frame, and ratios of the times;\n"
            "/colour compares the time per display pixel with single colour composition\n"
            "at the same size (dual and delta write two pictures side by side):\n");
        std::printf("%-44s %9s %10s %8s %8s\n", "", "ms", "/swscale", "/copy", "/colour");
        for (const Size size : kSizes) {
            for (const bool b444 : {false, true}) {
                const double sws = Best(SwscaleName(size, b444));
                const double copy = Best(CopyName(size, b444));
                const double colour = Best(ComposeName(size, b444, "colour", "single", "fastest"));
                // A `colour` of 0 leaves the last column blank, as the comparison with single
                // composition is meant for the compose rows only.
                Line(SwscaleName(size, b444), sws, copy, 0, 1);
                Line(CopyName(size, b444), sws, copy, 0, 1);
                for (const Mode& mode : kModes)
                    Line(ComposeName(size, b444, mode.name, "single", "fastest"), sws, copy, colour,
                         1);
                for (const char* layout : {"dual", "delta"})
                    Line(ComposeName(size, b444, "colour", layout, "fastest"), sws, copy, colour,
                         2);
                // The variants are registered for 4:2:0 alone. Those this processor does not
                // support were never registered, so Line finds no time for them and prints
                // nothing.
                if (!b444)
                    for (const ComposeVariant& v : ComposeVariants())
                        Line(ComposeName(size, false, "colour", "single", v.name), sws, copy, 0, 1);
            }
        }
        PrintGoals();
    }

private:
    // Colour 4:2:0 in one thread: no slower than libswscale, within 3 times a copy.
    void PrintGoals() const {
        std::printf("\nGoals, colour 4:2:0 in one thread:\n");
        for (const Size size : kSizes) {
            const double t = Best(ComposeName(size, false, "colour", "single", "fastest"));
            const double sws = Best(SwscaleName(size, false));
            const double copy = Best(CopyName(size, false));
            // A ratio needs all three times, so a size with one of them missing is passed over
            // rather than judged.
            if (t <= 0 || sws <= 0 || copy <= 0) continue;
            // The verdict uses the unrounded ratio: 1.004 is printed as 1.00 and still counts as
            // MISSED.
            std::printf("  %s: compose/swscale %.2f (at most 1.0: %s), compose/copy %.2f "
                        "(at most 3.0: %s)\n",
                        SizeName(size).c_str(), t / sws, t / sws <= 1.0 ? "met" : "MISSED",
                        t / copy, t / copy <= 3.0 ? "met" : "MISSED");
        }
    }

    // Returns seconds per frame, preferring the best repetition over the median, or 0 when the
    // name has no result. Callers take 0 as "not measured".
    double Best(const std::string& name) const {
        if (const auto it = m_best.find(name); it != m_best.end()) return it->second;
        const auto it = m_median.find(name);
        return it == m_median.end() ? 0 : it->second;
    }

    // `pictures` is how many pictures the benchmark's bitmap holds side by side.
    void Line(const std::string& name, double sws, double copy, double colour, int pictures) const {
        const double t = Best(name);
        if (t <= 0) return;
        // Seconds become milliseconds for display. A reference that was not measured shows as a
        // ratio of 0.00 instead of dividing by zero.
        std::printf("%-44s %9.3f %10.2f %8.2f", name.c_str(), t * 1e3, sws > 0 ? t / sws : 0,
                    copy > 0 ? t / copy : 0);
        // With single colour at 2 ms, a dual composition of 4.4 ms gives 4.4 / 2 / 2 = 1.10, that
        // is 10% more time per display pixel.
        if (colour > 0)
            std::printf(" %8.2f\n", t / pictures / colour);
        else
            std::printf(" %8s\n", "");
    }

    std::map<std::string, double> m_best, m_median;
};

} // namespace

// The flags are checked first, so an unknown one ends the program before anything is measured. The
// summary can only follow the run that fills the reporter.
int main(int argc, char** argv) {
    if (!InitializeWithRunDefaults(argc, argv)) return 1;
    RegisterAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
