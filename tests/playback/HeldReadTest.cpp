// A read that stalls (a network file system, a disk spinning up) never freezes the window: the
// playback thread reads outside the frame lock, so while its read is held the window repaints,
// a menu command composes and shows at once, and Stop's wait serves the window until the read
// returns. Large files open at once: nothing reads beyond frame 1.
#include "tests/app/AppTestSupport.h"
#include "tests/support/DisplayPixels.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReads.h"
#include "tests/support/TempDir.h"

#include "platform/Dib.h"
#include "resources/Resource.h"

#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>

namespace {

constexpr int kSide = 32;
constexpr int kFrameBytes = kSide * kSide * 3 / 2;
constexpr int kFrames = 6;

uint8_t LumaOf(int k) {
    return static_cast<uint8_t>(30 + 20 * k);
}

class HeldReadTest : public GuiTest {
protected:
    // Frames of coloured chroma whose luma tells them apart, played as fast as they can be shown.
    void Load() {
        ASSERT_TRUE(Start({"32", "32", "0"}));
        std::vector<uint8_t> bytes;
        for (int k = 1; k <= kFrames; ++k) {
            bytes.insert(bytes.end(), kSide * kSide, LumaOf(k));
            bytes.insert(bytes.end(), kSide * kSide / 4, uint8_t{60});
            bytes.insert(bytes.end(), kSide * kSide / 4, uint8_t{200});
        }
        m_path = m_dir.Write("seq.yuv", bytes);
        ASSERT_TRUE(App().OpenDocumentFile(m_path));
        m_paints = std::make_unique<PaintCounter>(View().viewport());
    }

    // Whether every pixel of the display bitmap satisfies `test`.
    bool EveryPixel(const std::function<bool(int b, int g, int r)>& test) {
        return EveryDisplayPixel(Doc().m_seq, test);
    }

    TempDir m_dir;
    std::string m_path;
    HeldReads m_reads;
    std::unique_ptr<PaintCounter> m_paints;
};

TEST_F(HeldReadTest, TheWindowRepaintsAndAnswersItsMenusWhileAReadIsHeld) {
    ASSERT_NO_FATAL_FAILURE(Load());
    CVidSeq& seq = Doc().m_seq;
    m_reads.Hold(m_path, 3 * kFrameBytes); // frame 4 and after
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return m_reads.Waiting() && Frame().m_nFrameNumber == 3; }));

    // Frame 3 is on display and frame 4 is being read, with no lock held.
    {
        std::unique_lock lock(seq.m_frameLock, std::try_to_lock);
        ASSERT_TRUE(lock.owns_lock()) << "the frame lock is held across the read";
    }
    const int paints = m_paints->m_nPaints;
    View().viewport()->repaint();
    EXPECT_EQ(m_paints->m_nPaints, paints + 1);

    // Luminance only: composed and shown at once, from frame 3.
    Frame().OnCommand(ID_VIEW_UV);
    EXPECT_TRUE(EveryPixel([](int b, int g, int r) { return b == LumaOf(3) && g == b && r == b; }));
    EXPECT_GT(m_paints->m_nPaints, paints + 1);
    EXPECT_TRUE(m_reads.Waiting());
    EXPECT_TRUE(seq.m_bPlaying);

    // Let go, playback goes on; whenever Stop comes, the frame on display, its number and the
    // file's position agree.
    m_reads.Release();
    ASSERT_TRUE(PumpUntil([&] { return Frame().m_nFrameNumber != 3; }));
    Frame().OnCommand(ID_SEQ_STOP);
    EXPECT_FALSE(seq.m_bPlaying);
    const int shown = Frame().m_nFrameNumber;
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t(shown) * kFrameBytes);
    EXPECT_TRUE(
        EveryPixel([&](int b, int g, int r) { return b == LumaOf(shown) && g == b && r == b; }));
}

// The next frame is read while the current one is shown. Stop coming before that frame is taken
// (here before frame 2 has even been painted, this thread serving nothing until the read of frame
// 3 waits) leaves frame 2 on display, numbered, the file just after it; Stop's wait serves the
// window until the held read returns, and its frame is dropped.
TEST_F(HeldReadTest, StopDropsTheFrameReadAheadAndServesTheWindowUntilItsReadReturns) {
    ASSERT_NO_FATAL_FAILURE(Load());
    CVidSeq& seq = Doc().m_seq;
    Frame().OnCommand(ID_VIEW_UV); // luminance only: the picture tells the frames apart
    m_reads.Hold(m_path, 2 * kFrameBytes);
    Frame().OnCommand(ID_SEQ_PLAY);
    m_reads.WaitUntilWaiting();

    bool paintedInsideStop = false;
    QTimer::singleShot(0, [&] {
        const int before = m_paints->m_nPaints;
        View().viewport()->repaint();
        paintedInsideStop = m_paints->m_nPaints == before + 1 && seq.m_bPlaying;
        m_reads.Release();
    });
    Frame().OnCommand(ID_SEQ_STOP);
    EXPECT_TRUE(paintedInsideStop);
    EXPECT_FALSE(seq.m_bPlaying);

    EXPECT_EQ(Frame().m_nFrameNumber, 2);
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{2} * kFrameBytes);
    EXPECT_TRUE(EveryPixel([](int b, int g, int r) { return b == LumaOf(2) && g == b && r == b; }));
    EXPECT_EQ(seq.m_pFrame[0], LumaOf(2));
    EXPECT_TRUE(m_messages.empty());
}

// At the last frame with loop on, the read ahead meets the end and nothing more: frame 1 is read
// only once the end has been taken, never ahead of it, so Stop at the last frame leaves the file
// unread from its start.
TEST_F(HeldReadTest, NothingIsReadAheadRoundTheEndOfTheFile) {
    ASSERT_NO_FATAL_FAILURE(Load());
    CVidSeq& seq = Doc().m_seq;
    ASSERT_TRUE(seq.m_bLoop);
    Frame().OnCommand(ID_SEQ_END);
    Frame().OnCommand(ID_SEQ_STEPBACK); // frame 5 of 6
    m_reads.Count(m_path);
    m_reads.Hold(m_path, kFrames * kFrameBytes); // the read at the end
    Frame().OnCommand(ID_SEQ_PLAY);
    m_reads.WaitUntilWaiting();
    QTimer::singleShot(0, [&] { m_reads.Release(); });
    Frame().OnCommand(ID_SEQ_STOP);

    EXPECT_EQ(Frame().m_nFrameNumber, kFrames);
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{kFrames} * kFrameBytes);
    EXPECT_EQ(m_reads.BytesAsked(), uint64_t{2} * kFrameBytes); // frame 6 and the end, no frame 1
}

// A read held while a frame is read ahead, and the file changed meanwhile: the held read meets the
// change as a plain read would. Cut short, playback without loop ends on the last whole frame;
// removed or replaced by another file, the open file is still the one opened and plays to its end.
TEST_F(HeldReadTest, AFileChangedDuringAHeldReadIsMetAsAPlainReadMeetsIt) {
    const struct {
        const char* change;
        int lastFrame;
    } cases[] = {{"truncated", 3}, {"removed", kFrames}, {"replaced", kFrames}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_NO_FATAL_FAILURE(Load());
        CVidSeq& seq = Doc().m_seq;
        if (seq.m_bLoop) Frame().OnCommand(ID_SEQ_LOOP); // off (the setting may be kept)
        ASSERT_FALSE(seq.m_bLoop);
        m_reads.Hold(m_path, 3 * kFrameBytes);
        Frame().OnCommand(ID_SEQ_PLAY);
        ASSERT_TRUE(PumpUntil([&] { return m_reads.Waiting(); }));
        const std::string change = c.change;
        if (change == "truncated") {
            ASSERT_EQ(::truncate(m_path.c_str(), 3 * kFrameBytes + 100), 0);
        } else if (change == "removed") {
            ASSERT_EQ(::unlink(m_path.c_str()), 0);
        } else {
            const std::string other = m_dir.Write("other.yuv", std::vector<uint8_t>(100, 9));
            ASSERT_EQ(::rename(other.c_str(), m_path.c_str()), 0);
        }
        m_reads.Release();
        ASSERT_TRUE(PumpUntil([&] { return !seq.m_bPlaying; }));
        EXPECT_EQ(Frame().m_nFrameNumber, c.lastFrame);
        EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t(c.lastFrame) * kFrameBytes);
        EXPECT_EQ(seq.m_pFrame[0], LumaOf(c.lastFrame));
        EXPECT_TRUE(m_messages.empty());
        Exit();
    }
}

// A layout deeper than 8 bits plays through the read-ahead too: the frame on display and its
// native samples are handed over together.
TEST_F(HeldReadTest, ADeepLayoutPlaysWithItsNativeSamplesInStep) {
    ASSERT_TRUE(Start({"--format=yuv420p10le", "32", "32", "0"}));
    std::vector<uint8_t> bytes;
    auto samples = [&](int count, int value) {
        for (int i = 0; i < count; ++i) {
            bytes.push_back(uint8_t(value & 0xFF));
            bytes.push_back(uint8_t(value >> 8));
        }
    };
    for (int k = 1; k <= 3; ++k) {
        samples(kSide * kSide, 100 * k);
        samples(kSide * kSide / 2, 512);
    }
    const std::string path = m_dir.Write("deep.yuv", bytes);
    ASSERT_TRUE(App().OpenDocumentFile(path));
    CVidSeq& seq = Doc().m_seq;
    Frame().OnCommand(ID_SEQ_LOOP); // off: plays frames 2 and 3, then ends
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return !seq.m_bPlaying; }));
    EXPECT_EQ(Frame().m_nFrameNumber, 3);
    const FrameSamples shown = seq.PrimarySamples();
    ASSERT_TRUE(shown.native[0]);
    EXPECT_EQ(shown.native[0][0], 300);
    EXPECT_EQ(shown.shown[0][0], 300 >> 2);
    EXPECT_EQ(seq.m_pFile->GetPosition(), bytes.size());
}

// A 20 GB file (sparse: it takes no room) opens showing frame 1 having read frame 1 only.
TEST_F(HeldReadTest, AHugeFileOpensReadingOnlyFrameOne) {
    ASSERT_TRUE(Start({"1920", "1080", "0"}));
    constexpr int64_t kBytes = int64_t{20} << 30;
    constexpr int kHd = 1920 * 1080 * 3 / 2;
    const std::string path = m_dir.Write("huge.yuv", std::vector<uint8_t>(kHd, 77));
    ASSERT_EQ(::truncate(path.c_str(), kBytes), 0);
    m_reads.Count(path);
    ASSERT_TRUE(App().OpenDocumentFile(path));
    EXPECT_EQ(m_reads.BytesAsked(), uint64_t{kHd});
    const CVidSeq& seq = Doc().m_seq;
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{kHd});
    EXPECT_EQ(seq.m_pFrame[0], 77);

    // The last frame is one seek and one read away.
    Frame().OnCommand(ID_SEQ_END);
    EXPECT_EQ(Frame().m_nFrameNumber, kBytes / kHd);
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t(kBytes / kHd * kHd));
    EXPECT_EQ(m_reads.BytesAsked(), uint64_t{2} * kHd);
}

} // namespace
