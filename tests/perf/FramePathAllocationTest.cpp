// Nothing is allocated per frame on the path playback takes for every frame: the read, the
// composition and the view's redraw request (the picture painted at once, the status bar
// refreshed), in a single picture 1:1 and 2:1 and side by side in delta, and for a file of each
// family of pixel layouts, Y4M included, opened as the user opens it. A first frame warms the
// path up; the hundred after it must allocate nothing in the program's code nor in anything it
// calls, the drawing of the picture included. Qt's own bookkeeping for scheduling and running a
// paint (regions, painter states, the repaint of the status labels whose text changed) allocates
// on every paint whatever is drawn; those allocations are counted apart and printed (see
// CountingAllocator.h).
#include "tests/app/AppTestSupport.h"
#include "tests/perf/CountingAllocator.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "formats/PixelLayout.h"
#include "platform/CFile.h"
#include "resources/Resource.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A clip whose frames differ: every byte of frame f is f * 7 plus its offset, modulo 256.
std::vector<uint8_t> Clip(size_t frameBytes, int frames) {
    std::vector<uint8_t> bytes(frameBytes * size_t(frames));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i / frameBytes * 7 + i);
    return bytes;
}

// The same frames as a Y4M stream with the header's colour tag.
std::vector<uint8_t> Y4mClip(const std::vector<uint8_t>& frames, size_t frameBytes, int width,
                             int height, const char* tag) {
    const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" +
                               std::to_string(height) + " F25:1 Ip A1:1 C" + tag + "\n";
    const std::string marker = "FRAME\n";
    std::vector<uint8_t> stream(header.begin(), header.end());
    for (size_t f = 0; f < frames.size(); f += frameBytes) {
        stream.insert(stream.end(), marker.begin(), marker.end());
        stream.insert(stream.end(), frames.begin() + long(f),
                      frames.begin() + long(f + frameBytes));
    }
    return stream;
}

// None of the allocations counted came from the program's code; else where they did.
void ExpectNoneByTheProgram(const counting::Counts& counts) {
    EXPECT_EQ(counts.program, 0u) << counting::DescribeProgramAllocations(counts);
}

struct Layout {
    const char* name;
    bool zoom, dual, delta;
    int width = 352, height = 288;
    int frames = 30; // in the clip, which playback goes round
    // A pixel layout, named in the file's name (or, for a Y4M stream, its header's tag) and
    // opened as the user opens a file; null: yuv420p, set up directly.
    const char* pixels = nullptr;
    const char* y4mTag = nullptr;
};

class FramePathAllocationTest : public GuiTest, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const Layout& layout = GetParam();
        m_width = std::to_string(layout.width);
        m_height = std::to_string(layout.height);
        const PixelLayout pixels = *LayoutFromName(layout.pixels ? layout.pixels : "yuv420p");
        const size_t frameBytes =
            size_t(ComputeLayoutGeometry(pixels, layout.width, layout.height)->frameBytes);
        const std::vector<uint8_t> clip = Clip(frameBytes, layout.frames);
        if (layout.y4mTag)
            m_path = m_dir.Write(
                "clip.y4m", Y4mClip(clip, frameBytes, layout.width, layout.height, layout.y4mTag));
        else if (layout.pixels)
            m_path = m_dir.Write("clip_" + m_width + "x" + m_height + "_" + layout.pixels + ".yuv",
                                 clip);
        else
            m_path = m_dir.Write("clip.yuv", clip);
    }
    void TearDown() override {
        if (m_app && Doc().m_seq.m_pFile == &m_file) Doc().m_seq.m_pFile = nullptr;
        GuiTest::TearDown();
    }

    // Opens the clip as the primary and, when dual, as the dual file, sets the layout up and
    // gives the pane room for the whole picture.
    void OpenClip(const Layout& layout) {
        CVidSeq& seq = Doc().m_seq;
        if (layout.pixels) {
            ASSERT_TRUE(Doc().OnOpenDocument(m_path));
            ASSERT_EQ(NameOfLayout(seq.LayoutInForce()), layout.pixels);
        } else {
            ASSERT_TRUE(m_file.Open(m_path, CFile::kSequenceOpenFlags));
            seq.m_pFile = &m_file;
        }
        if (layout.dual) {
            seq.m_pDualFile = std::make_unique<CFile>();
            ASSERT_TRUE(seq.m_pDualFile->Open(m_path, CFile::kSequenceOpenFlags));
            seq.m_bDual = TRUE;
            seq.m_bDelta = layout.delta;
        }
        seq.m_bZoom = layout.zoom;
        seq.ApplyGeometry();
        const int z = layout.zoom ? 2 : 1, d = layout.dual ? 2 : 1;
        CRect client;
        View().GetClientRect(&client);
        Frame().resize(Frame().width() + d * z * layout.width + 10 - client.Width(),
                       Frame().height() + z * layout.height + 10 - client.Height());
        QCoreApplication::processEvents();
    }

    // One frame as playback shows it; at the end of the clip it starts again at frame 1.
    void ShowNextFrame() {
        CVidSeq& seq = Doc().m_seq;
        const uint32_t frameBytes = uint32_t(seq.m_nFrameBytes);
        if (seq.ReadFrame() < frameBytes) {
            seq.m_pFile->Seek(0, CFile::begin);
            ASSERT_EQ(seq.ReadFrame(), frameBytes);
            if (seq.m_pDualFile) seq.m_pDualFile->Seek(0, CFile::begin);
        }
        if (seq.m_bDual) {
            ASSERT_EQ(seq.ReadDualFrame(), frameBytes);
        }
        seq.Compose();
        Frame().m_nFrameNumber += 1;
        SendMessage(View().GetSafeHwnd(), WM_USER, 0, 0);
    }

    // Starts the viewer at the clip's size, with the words after the size.
    bool StartAtSize(const char* rate = nullptr) {
        return rate ? Start({m_width.c_str(), m_height.c_str(), rate})
                    : Start({m_width.c_str(), m_height.c_str()});
    }

    TempDir m_dir;
    std::string m_path, m_width, m_height;
    CFile m_file;
};

TEST_P(FramePathAllocationTest, HundredFramesAllocateNothing) {
    ASSERT_TRUE(StartAtSize());
    OpenClip(GetParam());
    ShowNextFrame();
    const int32_t first = Frame().m_nFrameNumber;

    counting::Start();
    for (int i = 0; i < 100; ++i)
        ShowNextFrame();
    const counting::Counts counts = counting::Stop();

    ExpectNoneByTheProgram(counts);
    std::printf("Qt's painting allocated %.2f times per frame\n", double(counts.toolkit) / 100);
    RecordProperty("toolkit_allocations_in_100_frames", std::to_string(counts.toolkit));
    char shown[16];
    std::snprintf(shown, sizeof shown, "%04d", first + 100);
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(1), shown); // every frame reached the view
}

// The same path as the playback thread takes it: the thread reads and composes, and its redraw
// request crosses to the view's thread and waits there for the paint. Handing the request over
// must allocate nothing either, on either thread.
TEST_P(FramePathAllocationTest, HundredFramesPlayedAllocateNothing) {
    ASSERT_TRUE(StartAtSize("0"));
    Frame().SetIdleUpdateInterval(0);
    OpenClip(GetParam());
    ShowNextFrame();
    Doc().m_seq.m_bReady = TRUE;
    // The thread's redraw requests each paint the view once; looping, it plays on at the end.
    PaintCounter paints(View().viewport());
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return paints.m_nPaints >= 3; }));

    const int warm = paints.m_nPaints;
    counting::Start();
    const bool reached = PumpUntil([&] { return paints.m_nPaints >= warm + 100; });
    const counting::Counts counts = counting::Stop();
    Frame().OnCommand(ID_SEQ_STOP);
    ASSERT_TRUE(reached);

    ExpectNoneByTheProgram(counts);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FramePathAllocationTest,
    ::testing::Values(Layout{"single", false, false, false}, Layout{"zoomed", true, false, false},
                      Layout{"delta", false, true, true},
                      // Composed and painted in bands across the cores.
                      Layout{"uhd", false, false, false, 3840, 2160, 3},
                      // Each family of layouts, unpacked in bands.
                      Layout{"nv12", false, false, false, 1280, 720, 3, "nv12"},
                      Layout{"yuyv422", false, false, false, 1280, 720, 3, "yuyv422"},
                      Layout{"yuv420p10le", false, false, false, 1280, 720, 3, "yuv420p10le"},
                      Layout{"p010le", false, false, false, 1280, 720, 3, "p010le"},
                      Layout{"gray", false, false, false, 1280, 720, 3, "gray"},
                      Layout{"y4m", false, false, false, 1280, 720, 3, "yuv420p10le", "420p10"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
