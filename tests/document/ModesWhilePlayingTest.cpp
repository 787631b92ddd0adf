// The display-mode commands beside the real playback thread: they show at once, never compose
// beside the thread, and the ones that change how frames are cut stop it first.
#include "tests/app/AppTestSupport.h"
#include "tests/support/DisplayPixels.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "dialogs/DialogIds.h"
#include "platform/CDialog.h"
#include "platform/Dib.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kSide = 32;
constexpr int kFrameBytes = kSide * kSide * 3 / 2;
constexpr int kFrames = 3;

class ModesWhilePlayingTest : public GuiTest {
protected:
    // Frames of coloured chroma, so that each display mode looks different; the luma tells the
    // frames apart. Played as fast as frames can be shown, looping.
    void LoadAndPlay() {
        ASSERT_TRUE(Start({"32", "32", "0"}));
        std::vector<uint8_t> bytes;
        for (int k = 1; k <= kFrames; ++k) {
            bytes.insert(bytes.end(), kSide * kSide, static_cast<uint8_t>(40 + 30 * k));
            bytes.insert(bytes.end(), kSide * kSide / 4, uint8_t{60});
            bytes.insert(bytes.end(), kSide * kSide / 4, uint8_t{200});
        }
        CVidSeq& seq = Doc().m_seq;
        CFileException error;
        seq.m_pFile =
            Doc().GetFile(m_dir.Write("seq.yuv", bytes), CFile::kSequenceOpenFlags, &error);
        ASSERT_TRUE(seq.m_pFile) << error.GetErrorMessage();
        seq.ApplyGeometry();
        ASSERT_EQ(seq.m_nFrameBytes, kFrameBytes);
        seq.ReadFrame();
        seq.Compose();
        seq.m_bReady = TRUE;
        m_paints = std::make_unique<PaintCounter>(View().viewport());
        Frame().OnCommand(ID_SEQ_PLAY);
        ASSERT_TRUE(seq.m_bPlaying);
        ASSERT_TRUE(PumpUntilFramesShown(kFrames));
    }

    // Until the view has painted `count` more frames.
    bool PumpUntilFramesShown(int count) {
        const int target = m_paints->m_nPaints + count;
        return PumpUntil([&] { return m_paints->m_nPaints >= target; });
    }

    // Whether every pixel of the display bitmap satisfies `test`.
    bool EveryPixel(const std::function<bool(int b, int g, int r)>& test) {
        return EveryDisplayPixel(Doc().m_seq, test);
    }

    TempDir m_dir;
    std::unique_ptr<PaintCounter> m_paints;
};

bool Grey(int b, int g, int r) {
    return b == g && g == r;
}

TEST_F(ModesWhilePlayingTest, ViewTogglesShowAtOnceAndInEveryFrameAfter) {
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay());
    EXPECT_FALSE(EveryPixel(Grey));

    Frame().OnCommand(ID_VIEW_UV);
    EXPECT_TRUE(EveryPixel(Grey)); // luminance only, from the command on
    ASSERT_TRUE(PumpUntilFramesShown(2 * kFrames));
    EXPECT_TRUE(EveryPixel(Grey));

    Frame().OnCommand(ID_VIEW_Y);
    EXPECT_TRUE(EveryPixel([](int b, int g, int r) { return b == 0 && g == 0 && r == 0; }));
    ASSERT_TRUE(PumpUntilFramesShown(2 * kFrames));
    EXPECT_TRUE(EveryPixel([](int b, int g, int r) { return b == 0 && g == 0 && r == 0; }));

    EXPECT_TRUE(Doc().m_seq.m_bPlaying);
    Frame().OnCommand(ID_SEQ_STOP);
}

TEST_F(ModesWhilePlayingTest, LoopTurnedOffEndsAtTheLastFrame) {
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay());
    Frame().OnCommand(ID_SEQ_LOOP);
    ASSERT_TRUE(PumpUntil([&] { return !Doc().m_seq.m_bPlaying; }));
    EXPECT_EQ(Frame().m_nFrameNumber, kFrames);
    EXPECT_EQ(Doc().m_seq.m_pFile->GetPosition(), uint64_t{kFrames} * kFrameBytes);
}

// The dialog's own event loop keeps serving the thread's redraw requests.
TEST_F(ModesWhilePlayingTest, FrameRateDialogLeavesPlaybackRunning) {
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay());
    bool servedWhileOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        servedWhileOpen = PumpUntilFramesShown(2 * kFrames);
        auto* edit = qobject_cast<QLineEdit*>(dialog->GetDlgItem(IDC_FRAMERATE));
        edit->selectAll();
        QTest::keyClicks(edit, "12");
        QTest::mouseClick(dialog->GetDlgItem(IDOK), Qt::LeftButton);
    });
    Frame().OnCommand(ID_SEQ_FRAMERATE);
    EXPECT_TRUE(servedWhileOpen);
    EXPECT_EQ(Frame().m_dFrameRate, 12.0);
    EXPECT_TRUE(Doc().m_seq.m_bPlaying);
    Frame().OnCommand(ID_SEQ_STOP);
}

// Playback stops and stays stopped; frame 1 of the file shows, cut at the new size.
TEST_F(ModesWhilePlayingTest, APresetStopsPlaybackAndShowsFrameOne) {
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay());
    Frame().OnCommand(ID_SIZE_QCIF);
    const CVidSeq& seq = Doc().m_seq;
    EXPECT_FALSE(seq.m_bPlaying);
    EXPECT_TRUE(seq.m_bReady);
    EXPECT_EQ(seq.m_pThread, nullptr);
    EXPECT_EQ(seq.m_nWidth, 176);
    EXPECT_EQ(seq.m_nHeight, 144);
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
    // The file is shorter than one frame at this size: all of it is read.
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{kFrames} * kFrameBytes);
    for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
        Frame().UpdateMenu(menu);
    EXPECT_TRUE(Frame().GetCommandAction(ID_SIZE_QCIF)->isChecked());
    EXPECT_TRUE(Frame().GetCommandAction(ID_SEQ_PLAY)->isEnabled());

    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().m_nFrameNumber, 1); // nothing plays on
}

// The thread reads the chroma format for every frame: it is gone before the format changes.
TEST_F(ModesWhilePlayingTest, Enable444StopsPlaybackFirst) {
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay());
    Frame().OnCommand(ID_SEQ_ENABLE444);
    EXPECT_FALSE(Doc().m_seq.m_bPlaying);
    EXPECT_EQ(Doc().m_seq.m_pThread, nullptr);
    EXPECT_EQ(Doc().m_seq.m_b444, TRUE);
    EXPECT_EQ(Stored("enable444"), "1");
}

} // namespace
