// The pixel pane, the zoom steps and the plane beside the real playback thread: the pane follows
// the frames under a still pointer, and zooming or changing the plane leaves playback running.
#include "tests/app/AppTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "platform/CStatusBar.h"
#include "resources/Resource.h"
#include "window/PaintBlocks.h"

#include <QCoreApplication>

#include <set>

namespace {

constexpr int kSide = 64, kFrames = 4;

class ReadoutWhilePlayingTest : public GuiTest {
protected:
    // Frame k has luma 40 * k + x: the value under the pointer names the frame.
    void LoadAndPlay() {
        ASSERT_TRUE(Start({"64", "64", "0"}));
        std::vector<uint8_t> bytes;
        for (int k = 0; k < kFrames; ++k) {
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    bytes.push_back(static_cast<uint8_t>(40 * k + x));
            bytes.insert(bytes.end(), kSide * kSide / 2, uint8_t{128});
        }
        ASSERT_TRUE(Doc().OnOpenDocument(m_dir.Write("frames.yuv", bytes)));
        Frame().OnCommand(ID_SEQ_PLAY);
        ASSERT_TRUE(Doc().m_seq.m_bPlaying);
    }

    std::string PixelPane() const {
        const CStatusBar& bar = Frame().m_wndStatusBar;
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_PIXEL));
    }

    // Plays until the pane has shown every frame's value at (x, y), or a generous limit.
    bool PaneShowsEveryFrame(int x, int y) {
        std::set<std::string> seen;
        return PumpUntil([&] {
            seen.insert(PixelPane());
            for (int k = 0; k < kFrames; ++k) {
                const std::string text = std::to_string(x) + ", " + std::to_string(y) + "  Y " +
                                         std::to_string(40 * k + x) + " U 128 V 128";
                if (!seen.count(text)) return false;
            }
            return true;
        });
    }

    // Puts the pointer over the pane's client area a few pixels in from its corner and returns
    // the sample there.
    FramePoint PointNearTheCorner() {
        const QPoint at(12, 10); // in the viewport
        View().SetPointer(at);
        const QPoint window = at + View().viewport()->pos();
        const std::optional<FramePoint> p =
            FramePointAt(View().CurrentPaintInput(), window.x(), window.y());
        EXPECT_TRUE(p.has_value());
        return p.value_or(FramePoint{});
    }

    TempDir m_dir;
};

TEST_F(ReadoutWhilePlayingTest, PaneFollowsTheFramesAndZoomAndPlaneLeavePlaybackRunning) {
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay());
    FramePoint p = PointNearTheCorner();
    EXPECT_TRUE(PaneShowsEveryFrame(p.x, p.y));

    for (int i = 0; i < 3; ++i)
        Frame().OnCommand(ID_VIEW_ZOOMIN);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{8, 1}));
    p = PointNearTheCorner();
    EXPECT_TRUE(PaneShowsEveryFrame(p.x, p.y));
    Frame().OnCommand(ID_VIEW_ZOOMIN); // 16x: values drawn over every pixel while playing
    Frame().OnCommand(ID_VIEW_PLANE_Y);
    p = PointNearTheCorner();
    EXPECT_TRUE(PaneShowsEveryFrame(p.x, p.y));
    EXPECT_TRUE(Doc().m_seq.m_bPlaying);

    Frame().OnCommand(ID_VIEW_ZOOMFIT);
    Frame().OnCommand(ID_VIEW_PLANE_ALL);
    View().SetPointer(std::nullopt);
    EXPECT_TRUE(PumpUntil([&] { return PixelPane().empty(); }));
    Frame().OnCommand(ID_SEQ_STOP);
    EXPECT_FALSE(Doc().m_seq.m_bPlaying);
}

} // namespace
