// Play and Stop on the real document, with the real playback thread over small real files: the
// flags, the toolbar, the wait that keeps serving the thread, stop requests nested inside that
// wait, the release of the thread object, and the reports of a file error and of a thread refused.
#include "tests/app/AppTestSupport.h"
#include "tests/playback/FakeTickSource.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReads.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadState.h"

#include "platform/AfxMessageBox.h"
#include "platform/CCmdUI.h"
#include "platform/CWinThread.h"
#include "platform/TickCount.h"
#include "resources/Resource.h"

#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr int kSide = 32;                          // frames of 32 x 32, 4:2:0
constexpr int kFrameBytes = kSide * kSide * 3 / 2; // 1536

// The luma of every sample of frame k; with neutral chroma every byte of its picture too.
uint8_t LumaOf(int k) {
    return static_cast<uint8_t>(20 + 10 * k);
}

// Fake milliseconds that move by each sleep at once, while the sleeper also waits a real moment,
// so that the user-interface thread can act during the sleep of a slow rate.
class CSlowFakeTicks : public CTickSource {
public:
    uint32_t Now() override { return m_now.load(); }
    void Sleep(uint32_t milliseconds) override {
        m_now.fetch_add(milliseconds);
        m_sleeps.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int Sleeps() const { return m_sleeps.load(); }

private:
    std::atomic<uint32_t> m_now{5000};
    std::atomic<int> m_sleeps{0};
};

class DocPlaybackTest : public GuiTest {
protected:
    void TearDown() override {
        GuiTest::TearDown(); // the document stops its playback as it closes
        SetTickSource(nullptr);
    }

    // Starts the viewer and loads a sequence of `frames` whole frames (and `extraBytes` of a
    // partial one) as an open does: the file kept by the document, frame `shown` on display.
    void Load(int frames, int extraBytes = 0, int shown = 1) {
        ASSERT_TRUE(Start({"32", "32"}));
        std::vector<uint8_t> bytes;
        for (int k = 1; k <= frames; ++k)
            AppendFrame(bytes, LumaOf(k), kFrameBytes);
        AppendFrame(bytes, LumaOf(frames + 1), extraBytes);
        m_path = m_dir.Write("seq.yuv", bytes);

        CVidSeq& seq = Seq();
        CFileException error;
        seq.m_pFile = Doc().GetFile(m_path, CFile::kSequenceOpenFlags, &error);
        ASSERT_TRUE(seq.m_pFile) << error.GetErrorMessage();
        seq.m_nReqWidth = kSide;
        seq.m_nReqHeight = kSide;
        seq.ApplyGeometry();
        ASSERT_EQ(seq.m_nFrameBytes, kFrameBytes);
        seq.m_pFile->Seek(int64_t{shown - 1} * kFrameBytes, CFile::begin);
        seq.ReadFrame();
        seq.Compose();
        Frame().m_nFrameNumber = shown;
        seq.m_bReady = TRUE;
        Frame().UpdateControlBars();
    }

    static void AppendFrame(std::vector<uint8_t>& bytes, uint8_t luma, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(i < kSide * kSide ? luma : uint8_t{128});
    }

    CVidSeq& Seq() const { return Doc().m_seq; }
    bool Enabled(UINT nID) const { return Frame().GetCommandAction(nID)->isEnabled(); }

    bool PumpUntilFrame(int number) {
        return PumpUntil([&] { return Frame().m_nFrameNumber >= number; });
    }

    // What the display bitmap, the frame number and the file position say: the frame on
    // display, each of them.
    void ExpectFrameOnDisplay(int k) const {
        const CVidSeq& seq = Seq();
        EXPECT_EQ(Frame().m_nFrameNumber, k);
        EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{static_cast<uint32_t>(k)} * kFrameBytes);
        int wrong = 0;
        for (uint32_t i = 0; i < seq.m_bih.biSizeImage; ++i)
            wrong += seq.m_pDisplayBits[i] != LumaOf(k);
        EXPECT_EQ(wrong, 0) << "the picture is not frame " << k;
    }

    void ExpectStoppedAndReleased() const {
        EXPECT_FALSE(Seq().m_bPlaying);
        EXPECT_TRUE(Seq().m_bReady);
        EXPECT_EQ(Seq().m_pThread, nullptr);
    }

    TempDir m_dir;
    std::string m_path;
    CFakeTickSource m_fakeTicks;
    CSlowFakeTicks m_slowTicks;
    std::vector<bool> m_playingAtMessage; // whether playback ran as each message was shown
};

TEST_F(DocPlaybackTest, PlayAtTheLastWholeFrameWithoutLoopEndsAtOnceAndPlayComesBackAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Load(4, 40, 4));
    Seq().m_bLoop = FALSE;

    Frame().OnCommand(ID_SEQ_PLAY);
    // Until the notice is handled Play is off and Stop on.
    EXPECT_FALSE(Seq().m_bReady);
    EXPECT_TRUE(Seq().m_bPlaying);
    EXPECT_FALSE(Enabled(ID_SEQ_PLAY));
    EXPECT_TRUE(Enabled(ID_SEQ_STOP));

    ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));
    EXPECT_TRUE(Seq().m_bReady);
    // The notice itself updated the toolbar: no idle update runs in these tests.
    EXPECT_TRUE(Enabled(ID_SEQ_PLAY));
    EXPECT_FALSE(Enabled(ID_SEQ_STOP));
    ExpectFrameOnDisplay(4);
    EXPECT_TRUE(m_messages.empty());

    // The thread that ended by itself goes at the next Play, which ends the same way.
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));
    ExpectFrameOnDisplay(4);
    Doc().StopPlayback(); // and at the next stop request, which then has nothing to wait for
    ExpectStoppedAndReleased();
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DocPlaybackTest, PlayAtTheLastWholeFrameWithLoopShowsFrameOneNext) {
    SetTickSource(&m_fakeTicks);
    ASSERT_NO_FATAL_FAILURE(Load(4, 0, 4));
    Frame().m_dFrameRate = 25.0;
    std::atomic<int> firstShown{-1};
    CMainFrameState* state = &Frame();
    CAutoResetEvent* stopEvent = Seq().m_hStopEvent.get();
    m_fakeTicks.onSleep = [&firstShown, state, stopEvent](uint32_t) {
        // The first sleep comes after the first frame has been shown; stop once it is over.
        int none = -1;
        firstShown.compare_exchange_strong(none, state->m_nFrameNumber);
        stopEvent->SetEvent();
    };

    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));

    EXPECT_EQ(firstShown.load(), 1);
    ExpectFrameOnDisplay(2);
    EXPECT_EQ(m_fakeTicks.Now(), 40u); // one interval of 25 frames per second
}

// At the slowest rates the dialog accepts, the wait for the next frame lasts minutes or hours: a
// stop ends it at once. Real clock; a stop that waited the interval out would never return here.
TEST_F(DocPlaybackTest, StopEndsTheWaitBetweenFramesAtOnceAtAnyRate) {
    for (const double rate : {0.02, 0.0001}) {
        SCOPED_TRACE(rate);
        ASSERT_NO_FATAL_FAILURE(Load(20));
        Frame().m_dFrameRate = rate;
        Frame().OnCommand(ID_SEQ_PLAY);
        ASSERT_TRUE(PumpUntilFrame(2)); // the first frame is shown at once, then the long wait

        Frame().OnCommand(ID_SEQ_STOP);

        ExpectStoppedAndReleased();
        // The frame that was waiting, if it had been read, is shown: the one on display, the
        // file position and the number agree.
        const int shown = Frame().m_nFrameNumber;
        EXPECT_GE(shown, 2);
        EXPECT_LE(shown, 3);
        ExpectFrameOnDisplay(shown);
        EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
        Exit();
    }
}

// At one frame per second a stop waits for at most one sleep and one more frame, which is painted
// and stays on display.
TEST_F(DocPlaybackTest, StopAtALowRateWaitsAtMostOneIntervalAndOneFrame) {
    CSlowFakeTicks& ticks = m_slowTicks;
    SetTickSource(&ticks);
    ASSERT_NO_FATAL_FAILURE(Load(20)); // no wrap to frame 1 in the few frames played
    Frame().m_dFrameRate = 1.0;

    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntilFrame(4)); // the rate has been measured at frame 3
    EXPECT_GT(Frame().m_dMeasuredFps, 0.0);
    const int shownBefore = Frame().m_nFrameNumber;
    const uint32_t before = ticks.Now();
    const int sleepsBefore = ticks.Sleeps();

    Frame().OnCommand(ID_SEQ_STOP);

    ExpectStoppedAndReleased();
    EXPECT_LE(ticks.Now() - before, 1000u);
    EXPECT_LE(ticks.Sleeps() - sleepsBefore, 1);
    const int shown = Frame().m_nFrameNumber;
    EXPECT_GE(shown, shownBefore);
    EXPECT_LE(shown, shownBefore + 1);
    ExpectFrameOnDisplay(shown);
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(3), "000.00");
    EXPECT_TRUE(Enabled(ID_SEQ_PLAY));
    EXPECT_FALSE(Enabled(ID_SEQ_STOP));
}

TEST_F(DocPlaybackTest, ClosingWhilePlayingStopsBeforeTheFileIsReleased) {
    ASSERT_NO_FATAL_FAILURE(Load(5));
    Frame().m_dFrameRate = 0.0;
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntilFrame(4));

    // The notice disables Stop on the toolbar; the file must still be open at that moment.
    bool noticeSeen = false, fileOpenAtNotice = false;
    QAction* stop = Frame().GetCommandAction(ID_SEQ_STOP);
    QObject::connect(stop, &QAction::changed, [&] {
        if (stop->isEnabled() || noticeSeen) return;
        noticeSeen = true;
        fileOpenAtNotice = Seq().m_pFile && Seq().m_pFile->IsOpen();
    });

    Exit();

    EXPECT_TRUE(noticeSeen);
    EXPECT_TRUE(fileOpenAtNotice);
    EXPECT_TRUE(m_messages.empty());
}

// A stop request that arrives while Stop waits (a second click, a size change, a dual open or a
// drop, all of which stop playback first) finds the thread still running, returns with it ended
// and deleted, and leaves nothing for the outer request to wait on or use. A Play from inside
// the wait is stopped by the outer request too.
TEST_F(DocPlaybackTest, StopRequestsNestedInsideTheWaitAllReturnWithTheThreadGone) {
    using Request = void (*)(CMainFrame & frame, COstrandDoc & doc, const std::string& path);
    const struct {
        const char* name;
        Request request;
        bool playingAfter;
    } cases[] = {
        {"a second Stop click",
         [](CMainFrame& frame, COstrandDoc&, const std::string&) { frame.OnCommand(ID_SEQ_STOP); },
         false},
        {"a bare stop request",
         [](CMainFrame&, COstrandDoc& doc, const std::string&) { doc.StopPlayback(); }, false},
        {"a Stop and a Play again",
         [](CMainFrame& frame, COstrandDoc&, const std::string&) {
             frame.OnCommand(ID_SEQ_STOP);
             frame.OnCommand(ID_SEQ_PLAY);
         },
         true},
        {"a size change, which also shows frame 1 again",
         [](CMainFrame&, COstrandDoc& doc, const std::string&) { doc.ApplyFrameSize(); }, false},
        {"an open, as a drop makes it",
         [](CMainFrame&, COstrandDoc& doc, const std::string& path) { doc.OnOpenDocument(path); },
         false},
        {"a dual open, which leaves two pictures from here on",
         [](CMainFrame&, COstrandDoc& doc, const std::string& path) { doc.OpenDualFile(path); },
         false},
    };
    ASSERT_NO_FATAL_FAILURE(Load(5));
    Frame().m_dFrameRate = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int shown = Frame().m_nFrameNumber;
        Frame().OnCommand(ID_SEQ_PLAY);
        ASSERT_TRUE(PumpUntil([&] { return Frame().m_nFrameNumber != shown; }));

        bool ran = false, runningBefore = false, threadAfter = false, playingAfter = false;
        QMetaObject::invokeMethod(
            &View(),
            [&] {
                ran = true;
                runningBefore = Seq().m_pThread && !Seq().m_pThread->HasEnded();
                c.request(Frame(), Doc(), m_path);
                playingAfter = Seq().m_bPlaying;
                threadAfter = Seq().m_pThread != nullptr;
            },
            Qt::QueuedConnection);
        Frame().OnCommand(ID_SEQ_STOP);

        EXPECT_TRUE(ran);
        EXPECT_TRUE(runningBefore);
        EXPECT_EQ(playingAfter, c.playingAfter);
        EXPECT_EQ(threadAfter, c.playingAfter);
        ExpectStoppedAndReleased();
        ExpectFrameOnDisplay(Frame().m_nFrameNumber);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DocPlaybackTest, OpeningAnotherFileWhilePlayingStopsFirstAndShowsItsFrameOneStill) {
    ASSERT_NO_FATAL_FAILURE(Load(5));
    Frame().m_dFrameRate = 0.0;
    std::vector<uint8_t> other;
    for (int k = 1; k <= 3; ++k)
        AppendFrame(other, static_cast<uint8_t>(200 + k), kFrameBytes);
    const std::string otherPath = m_dir.Write("other.yuv", other);
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntilFrame(3));

    ASSERT_TRUE(Doc().OnOpenDocument(otherPath));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    ExpectStoppedAndReleased();
    EXPECT_EQ(Seq().m_pFile->GetFilePath(), otherPath);
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_EQ(Seq().m_pFile->GetPosition(), uint64_t{kFrameBytes});
    EXPECT_EQ(Seq().m_pDisplayBits[0], 201);
    EXPECT_TRUE(Enabled(ID_SEQ_PLAY));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DocPlaybackTest, AThousandQuickPlayStopPairsNeverDeadlock) {
    ASSERT_NO_FATAL_FAILURE(Load(3));
    Frame().m_dFrameRate = 0.0;
    for (int i = 0; i < 1000; ++i) {
        Frame().OnCommand(ID_SEQ_PLAY);
        Frame().OnCommand(ID_SEQ_STOP);
        ASSERT_FALSE(Seq().m_bPlaying) << "pair " << i;
        ASSERT_EQ(Seq().m_pThread, nullptr) << "pair " << i;
    }
    ExpectStoppedAndReleased();
    ExpectFrameOnDisplay(Frame().m_nFrameNumber);
    EXPECT_TRUE(m_messages.empty());
}

// The descriptor is closed under the thread (under the frame lock, so never in the middle of a
// read): playback ends as at the end of the sequence, and one message naming the file follows
// the notice, once the user-interface thread is back in its loop.
TEST_F(DocPlaybackTest, AFileErrorWhilePlayingShowsOneMessageNamingTheFileAfterTheNotice) {
    ASSERT_NO_FATAL_FAILURE(Load(5));
    Frame().m_dFrameRate = 0.0;
    SetMessageBoxHandler([this](const std::string& text, unsigned) {
        m_messages.push_back(text);
        m_playingAtMessage.push_back(Seq().m_bPlaying != FALSE);
        return IDOK;
    });

    // The file fails while the read of frame 4 is held: that read meets the failure.
    HeldReads reads;
    reads.Hold(m_path, 3 * kFrameBytes);
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return reads.Waiting(); }));
    Seq().m_pFile->Abort();
    reads.Release();
    ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));
    ASSERT_TRUE(PumpUntil([&] { return !m_messages.empty(); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("seq.yuv"), std::string::npos) << m_messages[0];
    EXPECT_FALSE(m_playingAtMessage[0]);
    EXPECT_TRUE(Seq().m_strPlaybackError.empty());
    EXPECT_TRUE(Enabled(ID_SEQ_PLAY));
    Doc().StopPlayback();
    ExpectStoppedAndReleased();
}

TEST_F(DocPlaybackTest, AThreadTheSystemRefusesLeavesTheDocumentReadyWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(Load(3));
    CWinThread::FailNextCreationForTesting();

    Frame().OnCommand(ID_SEQ_PLAY);

    ExpectStoppedAndReleased();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("playback"), std::string::npos) << m_messages[0];
    EXPECT_TRUE(Enabled(ID_SEQ_PLAY));
    EXPECT_FALSE(Enabled(ID_SEQ_STOP));

    // The next Play starts as usual.
    Frame().m_dFrameRate = 0.0;
    Frame().OnCommand(ID_SEQ_PLAY);
    EXPECT_TRUE(Seq().m_bPlaying);
    Frame().OnCommand(ID_SEQ_STOP);
    ExpectStoppedAndReleased();
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(DocPlaybackTest, PlayWithoutASequenceSaysSoAndStopOnlyClearsTheRate) {
    ASSERT_TRUE(Start());
    Frame().m_dMeasuredFps = 12.5;

    Frame().OnCommand(ID_SEQ_PLAY);
    Frame().OnCommand(ID_SEQ_STOP);

    EXPECT_EQ(m_messages, std::vector<std::string>{"Not ready to play"});
    EXPECT_FALSE(Seq().m_bPlaying);
    EXPECT_FALSE(Seq().m_bReady);
    EXPECT_EQ(Seq().m_pThread, nullptr);
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
}

// An update handler's verdict, recorded.
class CRecordingCmdUI : public CCmdUI {
public:
    int enabled = -1;

protected:
    void DoEnable(bool on) override { enabled = on ? 1 : 0; }
    void DoSetCheck(int) override { ADD_FAILURE() << "the transport commands have no check"; }
    void DoSetText(const std::string&) override {}
};

TEST_F(DocPlaybackTest, TransportCommandsFollowTheReadyAndPlayingFlags) {
    ASSERT_TRUE(Start());
    const struct {
        BOOL ready, playing;
        int play, stop, navigate;
    } cases[] = {
        {FALSE, FALSE, 0, 0, 0}, // no sequence
        {TRUE, FALSE, 1, 0, 1},  // ready
        {FALSE, TRUE, 0, 1, 0},  // playing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ready " << c.ready << ", playing " << c.playing);
        Seq().m_bReady = c.ready;
        Seq().m_bPlaying = c.playing;
        CRecordingCmdUI play, stop, navigate;
        Doc().OnUpdateSeqPlay(&play);
        Doc().OnUpdateSeqStop(&stop);
        Doc().OnUpdateSeqNavigate(&navigate);
        EXPECT_EQ(play.enabled, c.play);
        EXPECT_EQ(stop.enabled, c.stop);
        EXPECT_EQ(navigate.enabled, c.navigate);
    }
    Seq().m_bPlaying = FALSE;
}

// A paint the user-interface thread does by itself while playing (the window uncovered) waits
// while another thread holds the frame lock, as the playback thread does while it composes.
TEST_F(DocPlaybackTest, APaintWhilePlayingWaitsForTheFrameLock) {
    ASSERT_NO_FATAL_FAILURE(Load(5));
    Frame().m_dFrameRate = 0.0;
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntilFrame(2));
    ASSERT_TRUE(View().viewport()->isVisible());

    // The lock is let go once this thread is seen waiting for it (or has painted without).
    std::atomic<bool> held{false}, released{false}, painted{false};
    const long uiThread = CurrentThreadId();
    std::thread composer([&] {
        std::lock_guard lock(Seq().m_frameLock);
        held = true;
        AwaitThreadWaitingForALock(uiThread, painted);
        released = true;
    });
    while (!held)
        std::this_thread::yield();
    View().viewport()->repaint();
    EXPECT_TRUE(released.load());
    painted = true;
    composer.join();

    Frame().OnCommand(ID_SEQ_STOP);
    ExpectStoppedAndReleased();
}

} // namespace
