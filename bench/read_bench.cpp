// Playback's reading alone, nothing composed or painted: `ostrand_bench_read WIDTH HEIGHT FILE
// [seconds] [layout] [pause]` reads the frames of FILE one after another as the playback thread
// reads them (into the read-ahead buffers, the next read started as soon as a frame is handed
// over) for at most `seconds` (default 4) or to the end of the file, and prints the frames and
// bytes read per second. With `pause` (milliseconds), each frame handed over waits that long
// while the next one is read, as a frame being painted would. On a file dropped from the page cache
// it shows what the reads alone reach against the disk; bench/read_vs_dd.sh runs it so beside dd,
// right after the same drop.
#include "engine/VidSeq.h"
#include "formats/PixelLayout.h"
#include "platform/CFile.h"
#include "playback/FrameReadAhead.h"
#include "window/MainFrameState.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: ostrand_bench_read WIDTH HEIGHT FILE [seconds] [layout] [pause]\n");
        return 2;
    }
    const double seconds = argc > 4 ? std::atof(argv[4]) : 4.0;
    const auto layout = LayoutFromName(argc > 5 ? argv[5] : "yuv420p");
    const std::chrono::duration<double, std::milli> pause(argc > 6 ? std::atof(argv[6]) : 0.0);
    if (!layout) return 2;
    CMainFrameState mainFrame;
    auto seq = std::make_unique<CVidSeq>();
    seq->m_pMainFrame = &mainFrame;
    seq->m_nReqWidth = std::atoi(argv[1]);
    seq->m_nReqHeight = std::atoi(argv[2]);
    seq->SetLayout(*layout);
    CFile file;
    CFileException error;
    if (!file.Open(argv[3], CFile::kSequenceOpenFlags, &error)) {
        std::fprintf(stderr, "%s\n", error.GetErrorMessage().c_str());
        return 2;
    }
    try {
        seq->ApplyGeometry();
        seq->m_pFile = &file;
        CFrameReadAhead reader(*seq);
        const auto bytes = uint32_t(seq->m_nFrameBytes);
        const auto start = std::chrono::steady_clock::now();
        std::chrono::duration<double> took{};
        uint64_t frames = 0;
        uint32_t counts[2] = {};
        reader.Start(1);
        for (;;) {
            reader.Finish(counts);
            took = std::chrono::steady_clock::now() - start;
            if (counts[0] < bytes || took.count() >= seconds) break;
            reader.HandOver(1);
            reader.Start(1);
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
            ++frames;
        }
        seq->m_pFile = nullptr;
        std::printf("read: %llu frames in %.3f s, %.1f frames/s, %.1f MiB/s\n",
                    static_cast<unsigned long long>(frames), took.count(),
                    double(frames) / took.count(),
                    double(frames) * bytes / took.count() / 1048576.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
