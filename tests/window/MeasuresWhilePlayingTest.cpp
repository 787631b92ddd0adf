// The PSNR pane beside the real playback thread: each played frame of a pair is measured by the
// thread with the frame, and the pane shows it.
#include "tests/app/AppTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "engine/PairOnDisplay.h"
#include "platform/CStatusBar.h"
#include "resources/Resource.h"
#include "window/MainFrameState.h"

#include <QCoreApplication>

#include <set>

namespace {

constexpr int kW = 64, kH = 32, kFrames = 12;
constexpr int kFrameBytes = kW * kH * 3 / 2;

class MeasuresWhilePlayingTest : public GuiTest {
protected:
    TempDir m_dir;
};

// Frame k of the second file differs from the first in k luma samples, so that every frame has a
// PSNR of its own; played once to the end, as fast as it goes.
TEST_F(MeasuresWhilePlayingTest, EveryPlayedFrameIsMeasured) {
    std::vector<uint8_t> a(size_t(kFrames) * kFrameBytes);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = uint8_t(50 + i % 100);
    std::vector<uint8_t> b = a;
    for (int k = 2; k <= kFrames; ++k)
        for (int s = 0; s < k; ++s)
            b[size_t(k - 1) * kFrameBytes + size_t(s) * 7] += 3;
    ASSERT_TRUE(Start({"64", "32", "0", m_dir.Write("a.yuv", a).c_str()}));
    Doc().OpenDualFile(m_dir.Write("b.yuv", b));
    Doc().OnSeqLoop(); // off: playback ends at the last frame
    const CStatusBar& bar = Frame().m_wndStatusBar;
    const int pane = bar.CommandToIndex(ID_INDICATOR_PSNR);
    std::set<std::string> shown;
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] {
        shown.insert(bar.GetPaneText(pane));
        return !Doc().m_seq.m_bPlaying;
    }));
    EXPECT_EQ(Doc().GetFrameState()->m_nFrameNumber, kFrames);
    // The thread's measures of the last frame are those of the pair on display.
    ASSERT_TRUE(Doc().m_seq.m_playedMeasures);
    const auto now = MeasurePairOnDisplay(Doc().m_seq);
    ASSERT_TRUE(now);
    EXPECT_EQ(PsnrText(*Doc().m_seq.m_playedMeasures), PsnrText(*now));
    EXPECT_EQ(bar.GetPaneText(pane), PsnrText(*now));
    // While playing, the pane changed with the frames (how many the pumping saw depends on speed).
    EXPECT_GE(shown.size(), 2u);
}

} // namespace
