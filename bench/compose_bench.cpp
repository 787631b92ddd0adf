// Speed of CVidSeq::Compose in each display mode and chroma format at common frame sizes, and of
// colour composition in every colour conversion beside the built-in one (names ending in the
// conversion's name), so that their ratios come from one run.
// Items are display pixels written per composition: W x H, or 2 x W x H side by side in delta.
// The frame path of playback for each layout (ReadCompose) ends the run with its ratios to
// yuv420p's, and the unpacking alone runs in each of its row converters (Unpack).
#include "engine/Compose.h"
#include "engine/ComposeDeep.h"
#include "engine/VidSeq.h"
#include "formats/FrameUnpack.h"
#include "formats/PixelLayout.h"
#include "formats/UnpackVariants.h"
#include "platform/Dib.h"
#include "playback/FrameReadAhead.h"
#include "window/MainFrameState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Mode { colour, lumaOnly, chromaOnly, delta };

struct ModeInfo {
    Mode mode;
    const char* name;
};
constexpr ModeInfo kModes[] = {{Mode::colour, "colour"},
                               {Mode::lumaOnly, "luma"},
                               {Mode::chromaOnly, "chroma"},
                               {Mode::delta, "delta"}};

struct Size {
    int32_t width, height;
};
constexpr Size kSizes[] = {{352, 288}, {1920, 1080}, {2560, 1600}};

// Frames of mixed content, so that limiting and every table entry get exercised.
void FillFrame(uint8_t* frame, int32_t bytes, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 12345;
    for (int32_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345;
        frame[i] = static_cast<uint8_t>(x >> 23);
    }
}

// Opens `file` on a new temporary file holding `bytes`, unlinked at once so that nothing is left.
bool OpenFileHolding(const std::vector<uint8_t>& bytes, CFile& file) {
    char path[] = "/tmp/ostrand-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    const bool opened = written && file.Open(path, CFile::kSequenceOpenFlags);
    ::unlink(path);
    return opened;
}

void BM_Compose(benchmark::State& state, Mode mode, bool b444, Size size, ColourChoice colour) {
    CMainFrameState mainFrame;
    mainFrame.SetDeltaScale(4);
    auto seq = std::make_unique<CVidSeq>();
    seq->m_pMainFrame = &mainFrame;
    seq->m_nReqWidth = size.width;
    seq->m_nReqHeight = size.height;
    seq->m_b444 = b444;
    seq->m_bDual = mode == Mode::delta;
    seq->m_bDelta = mode == Mode::delta;
    seq->m_bShowY = mode != Mode::chromaOnly;
    seq->m_bShowUV = mode != Mode::lumaOnly;
    seq->m_colour = colour;
    seq->ApplyGeometry();
    FillFrame(seq->m_pFrame.get(), seq->m_nFrameBytes, 1);
    if (seq->m_pDualFrame) FillFrame(seq->m_pDualFrame.get(), seq->m_nFrameBytes, 2);

    for (auto _ : state) {
        seq->Compose();
        benchmark::DoNotOptimize(seq->m_pDisplayBits.get());
        benchmark::ClobberMemory();
    }
    const int64_t pixels = int64_t(seq->m_bih.biWidth) * seq->m_bih.biHeight;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * int64_t(seq->m_bih.biSizeImage));
}

// A frame read from the page cache as playback reads it (into the read-ahead buffers, in pieces),
// unpacked where its layout needs it, handed over and composed in colour: the frame path of
// playback for one layout. The ratios to yuv420p show what unpacking adds.
void BM_ReadCompose(benchmark::State& state, const char* layoutName) {
    CMainFrameState mainFrame;
    auto seq = std::make_unique<CVidSeq>();
    seq->m_pMainFrame = &mainFrame;
    seq->m_nReqWidth = 1920;
    seq->m_nReqHeight = 1080;
    seq->SetLayout(*LayoutFromName(layoutName));
    seq->m_colour = ColourChoice::Builtin; // the 8-bit composition every layout shares
    seq->ApplyGeometry();
    constexpr int kFrames = 4;
    std::vector<uint8_t> bytes(size_t(seq->m_nFrameBytes) * kFrames);
    FillFrame(bytes.data(), int32_t(bytes.size() / 2), 3);
    FillFrame(bytes.data() + bytes.size() / 2, int32_t(bytes.size() / 2), 4);
    CFile file;
    if (!OpenFileHolding(bytes, file)) {
        state.SkipWithError("cannot write the frames");
        return;
    }
    seq->m_pFile = &file;
    CFrameReadAhead reader(*seq);
    auto readFrame = [&reader] {
        uint32_t counts[2] = {};
        reader.Start(1);
        reader.Finish(counts);
        return counts[0];
    };
    // Each iteration reads one whole frame: the file is wound back before its end, so that no
    // iteration also pays for a read that meets the end and blackens the frame.
    const uint64_t end = uint64_t(seq->m_nFrameBytes) * kFrames;
    for (auto _ : state) {
        if (file.GetPosition() >= end) file.Seek(0, CFile::begin);
        if (readFrame() < uint32_t(seq->m_nFrameBytes)) {
            state.SkipWithError("a frame was read short");
            break;
        }
        reader.HandOver(1);
        seq->Compose();
        benchmark::DoNotOptimize(seq->m_pDisplayBits.get());
        benchmark::ClobberMemory();
    }
    seq->m_pFile = nullptr;
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}

// UnpackFrame alone, from a frame in memory to the shown frame and the native samples, with the
// row converters of one variant; a frame stored as its native planes is unpacked where it lies, as
// playback does.
void BM_Unpack(benchmark::State& state, const UnpackVariant* variant, const char* layoutName) {
    if (!variant->supported()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    const PixelLayout layout = *LayoutFromName(layoutName);
    const LayoutGeometry g = *ComputeLayoutGeometry(layout, 1920, 1080);
    const PlanarGeometry planar = *ComputePlanarGeometry(1920, 1080, !ShownAs420(layout));
    std::vector<uint8_t> frame(size_t(g.frameBytes)), shown(size_t(planar.frameBytes));
    std::vector<uint16_t> native(layout.depth > 8 ? size_t(NativeSamples(g)) : 0);
    FillFrame(frame.data(), g.frameBytes, 5);
    UnpackTarget target;
    target.shown = shown.data();
    target.geometry = planar;
    target.native = native.empty() ? nullptr : native.data();
    const uint8_t* stored = frame.data();
    if (NativeIsStored(layout)) {
        std::memcpy(native.data(), frame.data(), frame.size());
        stored = reinterpret_cast<const uint8_t*>(native.data());
    }
    for (auto _ : state) {
        UnpackFrameWith(*variant, layout, g, stored, target);
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
    state.SetBytesProcessed(state.iterations() * g.frameBytes);
}

constexpr const char* kReadLayouts[] = {"yuv420p", "nv12", "yuyv422", "yuv420p10le", "p010le"};

// The console's report, then the median time of each ReadCompose layout over the repetitions
// (or its one run) as a multiple of yuv420p's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.error_occurred || name.rfind("ReadCompose/", 0) != 0) continue;
            const std::string layout = name.substr(0, name.find('/', 12));
            if (run.run_type == Run::RT_Iteration)
                m_times[layout].push_back(run.GetAdjustedRealTime());
            // With --benchmark_report_aggregates_only the repetitions come as their median only.
            else if (run.aggregate_name == "median")
                m_medians[layout] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = Median("ReadCompose/yuv420p");
        if (base <= 0) return;
        std::printf("\nread + unpack + compose of a 1920x1080 frame, median, to yuv420p's:\n");
        for (const char* layout : kReadLayouts) {
            const double t = Median(std::string("ReadCompose/") + layout);
            if (t > 0) std::printf("  %-12s %8.0f us  %5.2fx\n", layout, t, t / base);
        }
    }

private:
    double Median(const std::string& key) {
        std::vector<double>& t = m_times[key];
        if (t.empty()) return m_medians[key];
        std::sort(t.begin(), t.end());
        return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
};

// Colour composition on one thread (Threads::one: ComposeFrame, or ComposeDeep for native
// samples) or as CVidSeq::Compose runs it, in bands across the cores (Threads::bands), so that
// the ratio of each colour choice to Built-in is seen with and without the pool. The 10-bit case
// composes yuv420p10le from its native samples in the standard choices (Built-in composes its
// 8-bit frame).
enum class Threads { one, bands };

// One composition of the frame on display on the calling thread alone.
void ComposeOnOneThread(const CVidSeq& seq, ColourChoice colour) {
    const FrameSamples samples = seq.PrimarySamples();
    if (ComposesDeep(samples, colour)) {
        DeepComposeInput deep;
        deep.primary = samples;
        deep.colour = colour;
        deep.bits = seq.m_pDisplayBits.get();
        deep.rowPitch = int32_t(DibRowPitch(seq.m_bih.biWidth));
        ComposeDeep(deep);
        return;
    }
    ComposeFrame(seq.ComposeInputOf(ConversionOf(colour)));
}

void BM_ColourCompose(benchmark::State& state, const char* layoutName, bool b444, Size size,
                      ColourChoice colour, Threads threads) {
    CMainFrameState mainFrame;
    auto seq = std::make_unique<CVidSeq>();
    seq->m_pMainFrame = &mainFrame;
    seq->m_nReqWidth = size.width;
    seq->m_nReqHeight = size.height;
    seq->SetLayout(*LayoutFromName(layoutName));
    seq->m_b444 = b444;
    seq->m_colour = colour;
    seq->ApplyGeometry();
    // One frame read from a file, so that deep layouts have their native samples too.
    std::vector<uint8_t> bytes(size_t(seq->m_nFrameBytes));
    FillFrame(bytes.data(), int32_t(bytes.size()), 5);
    if (seq->GeometryLayout().depth > 8)
        for (size_t i = 1; i < bytes.size(); i += 2)
            bytes[i] &= uint8_t((1u << (seq->GeometryLayout().depth - 8)) - 1);
    CFile file;
    if (!OpenFileHolding(bytes, file)) {
        state.SkipWithError("cannot write the frames");
        return;
    }
    seq->m_pFile = &file;
    seq->ReadFrame();
    seq->m_pFile = nullptr;
    for (auto _ : state) {
        if (threads == Threads::one)
            ComposeOnOneThread(*seq, colour);
        else
            seq->Compose();
        benchmark::DoNotOptimize(seq->m_pDisplayBits.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(size.width) * size.height);
}

void RegisterColourChoices() {
    struct Case {
        const char* layout;
        bool b444;
        Size size;
    };
    constexpr Case kCases[] = {{"yuv420p", false, {1920, 1080}},
                               {"yuv420p", true, {1920, 1080}},
                               {"yuv420p10le", false, {1920, 1080}},
                               {"yuv420p10le", false, {3840, 2160}}};
    for (const Case& c : kCases)
        for (const Threads threads : {Threads::one, Threads::bands})
            for (const ColourChoiceInfo& info : ColourChoices()) {
                const std::string name = std::string("ColourCompose/") +
                                         (threads == Threads::one ? "1thread/" : "bands/") +
                                         (c.b444 ? "yuv444p" : c.layout) + "/" +
                                         std::to_string(c.size.width) + "x" +
                                         std::to_string(c.size.height) + "/" + info.name;
                benchmark::RegisterBenchmark(name.c_str(), BM_ColourCompose, c.layout, c.b444,
                                             c.size, info.choice, threads)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
}

void RegisterAll() {
    for (const char* layout : kReadLayouts)
        benchmark::RegisterBenchmark((std::string("ReadCompose/") + layout + "/1920x1080").c_str(),
                                     BM_ReadCompose, layout)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    for (const UnpackVariant& variant : UnpackVariants())
        for (const char* layout : {"nv12", "yuyv422", "yuv420p10le", "p010le"})
            benchmark::RegisterBenchmark(
                (std::string("Unpack/") + variant.name + "/" + layout + "/1920x1080").c_str(),
                BM_Unpack, &variant, layout)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    for (const ModeInfo& m : kModes)
        for (const bool b444 : {false, true})
            for (const Size& s : kSizes) {
                const std::string name = std::string("Compose/") + m.name +
                                         (b444 ? "/444/" : "/420/") + std::to_string(s.width) +
                                         "x" + std::to_string(s.height);
                benchmark::RegisterBenchmark(name.c_str(), BM_Compose, m.mode, b444, s,
                                             ColourChoice::Builtin)
                    ->Unit(benchmark::kMicrosecond);
                if (m.mode != Mode::colour) continue;
                for (const ColourChoiceInfo& c : ColourChoices()) {
                    if (c.choice == ColourChoice::Builtin) continue;
                    benchmark::RegisterBenchmark((name + "/" + c.name).c_str(), BM_Compose, m.mode,
                                                 b444, s, c.choice)
                        ->Unit(benchmark::kMicrosecond);
                }
            }
    RegisterColourChoices();
}

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
