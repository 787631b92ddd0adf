// Zoom and scrolling beside the real playback thread: both stay available while frames play, the
// thread's redraws follow the new zoom and offsets, and playback goes on.
#include "tests/app/AppTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "platform/Dib.h"
#include "resources/Resource.h"
#include "window/ScrollArithmetic.h"

#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kSide = 176;
constexpr int kFrames = 3;

class ZoomWhilePlayingTest : public GuiTest {
protected:
    // Grey frames with a luma ramp across, so that a shifted or doubled picture shows; played as
    // fast as frames can be shown, looping.
    void LoadAndPlay() {
        ASSERT_TRUE(Start({"176", "176", "0"}));
        std::vector<uint8_t> bytes;
        for (int k = 0; k < kFrames; ++k) {
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    bytes.push_back(static_cast<uint8_t>(16 + x));
            bytes.insert(bytes.end(), kSide * kSide / 2, uint8_t{128});
        }
        ASSERT_TRUE(Doc().OnOpenDocument(m_dir.Write("ramp.yuv", bytes)));
        m_paints = std::make_unique<PaintCounter>(View().viewport());
        Frame().OnCommand(ID_SEQ_PLAY);
        ASSERT_TRUE(Doc().m_seq.m_bPlaying);
        ASSERT_TRUE(PumpUntilFramesShown(kFrames));
    }

    // Until the view has painted `count` more frames; false after a generous limit.
    bool PumpUntilFramesShown(int count) {
        const int target = m_paints->m_nPaints + count;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_paints->m_nPaints < target) {
            if (std::chrono::steady_clock::now() > limit) return false;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    QImage Shot() const { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The colour of picture column x in the top row, read while the thread composes nothing;
    // every frame is the same, so it stands for all of them.
    QRgb PictureColumn(int x) {
        CVidSeq& seq = Doc().m_seq;
        std::scoped_lock lock(seq.m_frameLock);
        const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
        const uint8_t* p = seq.m_pDisplayBits.get() + (seq.m_bih.biHeight - 1) * pitch + 3 * x;
        return qRgb(p[2], p[1], p[0]);
    }

    TempDir m_dir;
    std::unique_ptr<PaintCounter> m_paints;
};

TEST_F(ZoomWhilePlayingTest, ZoomAndScrollingLeavePlaybackRunning) {
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay());
    Frame().UpdateControlBars();
    EXPECT_TRUE(Frame().GetCommandAction(ID_SEQ_ZOOM)->isEnabled());

    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_TRUE(Doc().m_seq.m_bPlaying);
    EXPECT_EQ(View().size().width(), 2 * kSide + 15);
    ASSERT_TRUE(PumpUntilFramesShown(kFrames));
    // Doubled: columns 2c and 2c + 1 show picture column c.
    QImage shot = Shot();
    for (int c : {0, 10, 11, 100})
        for (int dx : {0, 1})
            EXPECT_EQ(shot.pixel(5 + 2 * c + dx, 5), PictureColumn(c)) << c;
    EXPECT_NE(PictureColumn(10), PictureColumn(11));

    // A small window scrolls while frames go on being drawn at the offset.
    AllowNarrowWindow();
    Frame().resize(Frame().size() - QSize(200, 200));
    ASSERT_TRUE(Doc().m_seq.m_bHScroll);
    View().OnHScroll(SB_THUMBTRACK, 40);
    EXPECT_EQ(View().m_nScrollX, 20);
    ASSERT_TRUE(PumpUntilFramesShown(kFrames));
    shot = Shot();
    EXPECT_EQ(shot.pixel(5, 5), PictureColumn(20));
    EXPECT_EQ(shot.pixel(5 + 2 * 30, 5), PictureColumn(50));
    EXPECT_TRUE(Doc().m_seq.m_bPlaying);

    Frame().OnCommand(ID_SEQ_STOP);
    EXPECT_FALSE(Doc().m_seq.m_bPlaying);
    EXPECT_EQ(View().m_nScrollX, 20);
}

} // namespace
