#include "PlaybackFixture.h"

#include "tests/support/HeldReads.h"

#include "playback/FrameDeadlines.h"
#include "playback/PlaybackThread.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace {

// A tiny positive rate waits the longest interval rather than none at all.
TEST(PlaybackInterval, TruncatesToWholeMillisecondsAndIsZeroWithoutAFiniteInterval) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double rate;
        int32_t interval;
    } cases[] = {
        {25.0, 40},
        {30.0, 33},
        {60.0, 16},
        {29.97, 33},
        {1000.0, 1},
        {1001.0, 0},
        {1500.0, 0},
        {0.0, 0},
        {-0.0, 0},
        {-25.0, 0},
        {inf, 0},
        {-inf, 0},
        {NAN, 0},
        {0.001, 1000000},
        {1e-300, 2147483647},
        {4.66e-7, 2145922746},
        {4.65e-7, 2147483647 /* beyond 31 bits: the longest interval */},
        {1e-7, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(FrameIntervalMs(c.rate), c.interval);
    }
}

using PlaybackThread = PlaybackFixture;

// Whether `count` bytes from `first` all equal `luma`. With neutral chroma every byte of a frame's
// picture is its luma.
bool ShowsLuma(const std::vector<uint8_t>& bits, size_t first, size_t count, uint8_t luma) {
    if (bits.size() < first + count) return false;
    for (size_t i = first; i < first + count; ++i)
        if (bits[i] != luma) return false;
    return true;
}

TEST_F(PlaybackThread, PlayAtTheLastWholeFrameWithoutLoopEndsAtOnceAndKeepsFrameAndPicture) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 4, PrimaryLuma, 40)); // a partial fifth frame
    ShowFrame(4);
    seq.m_bLoop = FALSE;
    const auto picture = DisplayBits();

    Play();
    WaitForEnd();

    EXPECT_TRUE(view.redraws.empty());
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].frameNumber, 4);
    EXPECT_EQ(view.notices[0].measuredFps, 0.0);
    EXPECT_TRUE(view.notices[0].error.empty());
    EXPECT_EQ(frame.m_nFrameNumber, 4);
    EXPECT_EQ(DisplayBits(), picture);
    EXPECT_EQ(primary.GetPosition(), 4 * FrameBytes());

    // The buffer holds the frame on display again, not the partial frame after it, so a mode
    // change recomposes the same picture.
    EXPECT_EQ(seq.m_pFrame[0], PrimaryLuma(4));
    seq.Compose();
    EXPECT_EQ(DisplayBits(), picture);
}

TEST_F(PlaybackThread, PlayAtTheLastWholeFrameWithLoopShowsFrameOneNext) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 4, PrimaryLuma));
    ShowFrame(4);
    view.onRedraw = [this](size_t i) {
        if (i == 1) seq.m_hStopEvent->SetEvent();
    };

    Play();
    WaitForEnd();

    ASSERT_EQ(view.redraws.size(), 2u);
    EXPECT_EQ(view.redraws[0].frameNumber, 1);
    EXPECT_EQ(view.redraws[0].primaryByte, PrimaryLuma(1));
    EXPECT_TRUE(ShowsLuma(view.redraws[0].bits, 0, view.redraws[0].bits.size(), PrimaryLuma(1)));
    EXPECT_EQ(view.redraws[1].frameNumber, 2);
    EXPECT_EQ(primary.GetPosition(), 2 * FrameBytes());
    EXPECT_EQ(view.notices.size(), 1u);
}

TEST_F(PlaybackThread, WithLoopASequenceWithoutAWholeFrameEndsAtOnceAtFrameZero) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("short.yuv", 0, PrimaryLuma, 50));
    seq.ReadFrame(); // as an open does: frame 1, short
    frame.m_nFrameNumber = 1;

    Play();
    WaitForEnd();

    EXPECT_TRUE(view.redraws.empty());
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].frameNumber, 0);
    EXPECT_EQ(frame.m_nFrameNumber, 0);
    EXPECT_EQ(primary.GetPosition(), 50u); // where the short read left it
}

// Dual files of different lengths go round, or end, with the shorter one, and stay in step.
TEST_F(PlaybackThread, DualFilesOfDifferentLengthsWrapOrEndAtTheShorter) {
    const struct {
        int primaryFrames, dualFrames;
        BOOL loop;
    } cases[] = {{5, 3, TRUE}, {3, 5, TRUE}, {5, 3, FALSE}, {3, 5, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.primaryFrames << " and " << c.dualFrames
                                        << (c.loop ? " with loop" : " without loop"));
        view.redraws.clear();
        view.notices.clear();
        seq.m_pDualFile.reset();
        UseGeometry(true);
        OpenPrimary(WriteSequence("left.yuv", c.primaryFrames, PrimaryLuma));
        OpenDual(WriteSequence("right.yuv", c.dualFrames, DualLuma));
        ShowFrame(1);
        seq.m_bLoop = c.loop;
        view.onRedraw = [this](size_t i) {
            if (i == 6) seq.m_hStopEvent->SetEvent();
        };

        Play();
        WaitForEnd();

        const std::vector<int> expected =
            c.loop ? std::vector<int>{2, 3, 1, 2, 3, 1, 2} : std::vector<int>{2, 3};
        ASSERT_EQ(view.redraws.size(), expected.size());
        const size_t half = static_cast<size_t>(3 * seq.m_nWidth);
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& r = view.redraws[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(r.frameNumber, expected[i]);
            EXPECT_EQ(r.primaryByte, PrimaryLuma(expected[i]));
            EXPECT_EQ(r.dualByte, DualLuma(expected[i]));
            EXPECT_TRUE(ShowsLuma(r.bits, 0, half, PrimaryLuma(expected[i])));
            EXPECT_TRUE(ShowsLuma(r.bits, half, half, DualLuma(expected[i])));
        }
        EXPECT_EQ(view.notices.size(), 1u);
        if (!c.loop) {
            EXPECT_EQ(frame.m_nFrameNumber, 3);
            EXPECT_EQ(primary.GetPosition(), 3 * FrameBytes());
            EXPECT_EQ(seq.m_pDualFile->GetPosition(), 3 * FrameBytes());
            EXPECT_EQ(seq.m_pFrame[0], PrimaryLuma(3));
            EXPECT_EQ(seq.m_pDualFrame[0], DualLuma(3));
        }
    }
}

TEST_F(PlaybackThread, MeasuredRateStaysForASecondThenFollowsTheFramesAndIsZeroAfterTheEnd) {
    // The tick count wraps round 2^32 during the first second.
    const uint32_t start = 0xFFFFFE00u;
    ticks.Advance(start);
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    ShowFrame(1);
    frame.m_dMeasuredFps = 12.5; // whatever was shown before: it stays until a second has passed
    view.onRedraw = [this](size_t i) {
        if (i == 60) seq.m_hStopEvent->SetEvent();
    };

    Play();
    WaitForEnd();

    ASSERT_EQ(view.redraws.size(), 61u);
    for (size_t i = 0; i < view.redraws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.redraws[i].tick, start + 40u * static_cast<uint32_t>(i));
        // The first second counts the frame the window opened with as well as frame 1.
        const double expected = i < 25 ? 12.5 : i < 50 ? 26.0 : 25.0;
        EXPECT_EQ(view.redraws[i].measuredFps, expected);
    }
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].measuredFps, 0.0);
    EXPECT_EQ(frame.m_dMeasuredFps, 0.0);
}

std::vector<uint32_t> Gaps(const std::vector<CRecordingView::Redraw>& redraws) {
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < redraws.size(); ++i)
        gaps.push_back(redraws[i].tick - redraws[i - 1].tick);
    return gaps;
}

// The rate is read for every frame: the interval it gives sets when the frame after that one is
// due, so a change made while frame k is painted paces frames k + 2 on.
TEST_F(PlaybackThread, ARateChangeTakesEffectFromTheNextFrame) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    // 30 and 60 keep their fractions: 33.33 and 16.67 ms between frames on average.
    const struct {
        double rate;
        std::vector<uint32_t> gaps; // the last three
    } cases[] = {{25.0, {40, 40, 40}},
                 {30.0, {33, 33, 34}},
                 {60.0, {16, 17, 17}},
                 {0.0, {0, 0, 0}},
                 {1500.0, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        view.redraws.clear();
        ShowFrame(1);
        frame.m_dFrameRate = 25.0;
        view.onRedraw = [&](size_t i) {
            if (i == 2) frame.m_dFrameRate = c.rate;
            if (i == 6) seq.m_hStopEvent->SetEvent();
        };

        Play();
        WaitForEnd();

        std::vector<uint32_t> expected{40, 40, 40};
        expected.insert(expected.end(), c.gaps.begin(), c.gaps.end());
        EXPECT_EQ(Gaps(view.redraws), expected);
    }
}

// Fractional rates keep their fraction: with the fake clock every sleep ends exactly on its
// deadline, so frame n after the first is painted at floor(n x 1000 / rate), and ten seconds hold
// the rate asked for within 0.1%.
TEST_F(PlaybackThread, FractionalRatesArePacedByExactDeadlines) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    const struct {
        double rate;
        uint64_t numerator, denominator; // the rate as a fraction
    } cases[] = {{23.976, 23976, 1000}, {29.97, 2997, 100}, {59.94, 5994, 100}, {120.0, 120, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        view.redraws.clear();
        ShowFrame(1);
        frame.m_dFrameRate = c.rate;
        const size_t frames = static_cast<size_t>(10 * c.rate) + 1;
        view.onRedraw = [&](size_t i) {
            if (i + 1 == frames) seq.m_hStopEvent->SetEvent();
        };

        Play();
        WaitForEnd();

        ASSERT_EQ(view.redraws.size(), frames);
        const uint32_t start = view.redraws[0].tick;
        for (size_t n = 1; n < frames; ++n) {
            const auto due = static_cast<uint32_t>(n * 1000 * c.denominator / c.numerator);
            ASSERT_EQ(view.redraws[n].tick - start, due) << "frame " << n;
        }
        const double seconds = (view.redraws.back().tick - start) / 1000.0;
        EXPECT_NEAR((frames - 1) / seconds, c.rate, c.rate * 0.001);
    }
}

// Work that fits in the interval is absorbed by the sleep; a late frame moves the schedule to its
// own time and the frames after it are not hurried.
TEST_F(PlaybackThread, PacingKeepsTheScheduleAndALateFrameMovesIt) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    const struct {
        uint32_t paintEveryFrame, extraAtFrame3;
        std::vector<uint32_t> gaps;
    } cases[] = {
        {10, 0, {40, 40, 40, 40, 40, 40}},
        {0, 100, {40, 40, 40, 100, 40, 40}},
        {50, 0, {50, 50, 50, 50, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paintEveryFrame << " " << c.extraAtFrame3);
        view.redraws.clear();
        ShowFrame(1);
        view.onRedraw = [&](size_t i) {
            ticks.Advance(c.paintEveryFrame);
            if (i == 3) ticks.Advance(c.extraAtFrame3);
            if (i == 6) seq.m_hStopEvent->SetEvent();
        };

        Play();
        WaitForEnd();

        EXPECT_EQ(Gaps(view.redraws), c.gaps);
    }
}

TEST_F(PlaybackThread, AStopRequestIsHonouredAtTheNextPoll) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    ShowFrame(1);
    view.onRedraw = [this](size_t i) {
        if (i == 4) seq.m_hStopEvent->SetEvent();
    };

    Play();
    WaitForEnd();

    EXPECT_EQ(view.redraws.size(), 5u);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].frameNumber, view.redraws.back().frameNumber);
    EXPECT_EQ(view.unknownMessages, 0);
}

// At a low rate a stop arriving during the sleep ends playback once that frame is painted: after at
// most one interval plus one frame's work.
TEST_F(PlaybackThread, AStopDuringTheSleepWaitsAtMostOneIntervalAndOneFrame) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    ShowFrame(1);
    frame.m_dFrameRate = 1.0;
    std::atomic<uint32_t> requestedAt{0};
    ticks.onSleep = [&](uint32_t milliseconds) {
        // The request arrives at the start of the sleep, the worst moment.
        requestedAt = ticks.Now() - milliseconds;
        seq.m_hStopEvent->SetEvent();
    };

    Play();
    WaitForEnd();

    ASSERT_EQ(view.redraws.size(), 2u); // the first frame is shown at once, the second after 1 s
    EXPECT_EQ(view.redraws[1].frameNumber, 3);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].tick - requestedAt, 1000u);
}

// The next frame is read while one is shown: the file changes under the thread only while that
// read is held, so it meets the change whenever the reading thread gets there.
TEST_F(PlaybackThread, AFileFailingEndsPlaybackWithTheNoticeAndKeepsTheMessage) {
    UseGeometry(false);
    const auto path = WriteSequence("gone.yuv", 5, PrimaryLuma);
    OpenPrimary(path);
    ShowFrame(1);
    HeldReads reads;
    reads.Hold(path, 3 * FrameBytes()); // frame 4, read while frame 3 is shown
    view.onRedraw = [&](size_t i) {
        if (i != 1) return;
        reads.WaitUntilWaiting();
        primary.Abort(); // the descriptor is gone: the held read fails
        reads.Release();
    };

    Play();
    WaitForEnd();

    EXPECT_EQ(view.redraws.size(), 2u);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].frameNumber, 3);
    EXPECT_EQ(view.notices[0].measuredFps, 0.0);
    EXPECT_NE(view.notices[0].error.find(path), std::string::npos) << view.notices[0].error;
    EXPECT_EQ(seq.m_strPlaybackError, view.notices[0].error); // kept for the user-interface thread
}

// The kernel refuses to read page 0 of the process's own memory: a genuine read error (EIO).
TEST_F(PlaybackThread, AReadErrorPutsTheOtherFileBackOnTheFrameOnDisplay) {
    const char* unreadable = "/proc/self/mem";
    UseGeometry(true);
    const auto left = WriteSequence("left.yuv", 5, PrimaryLuma);
    OpenPrimary(left);
    OpenDual(WriteSequence("right.yuv", 5, DualLuma));
    ShowFrame(1);
    HeldReads reads;
    reads.Hold(left, 3 * FrameBytes()); // frame 4 of the primary, then the dual's
    view.onRedraw = [&](size_t i) {
        if (i != 1) return;
        reads.WaitUntilWaiting();
        EXPECT_TRUE(seq.m_pDualFile->Open(unreadable, CFile::kSequenceOpenFlags));
        reads.Release();
    };

    Play();
    WaitForEnd();

    ASSERT_EQ(view.redraws.size(), 2u);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_NE(view.notices[0].error.find(unreadable), std::string::npos) << view.notices[0].error;
    EXPECT_EQ(frame.m_nFrameNumber, 3);
    EXPECT_EQ(primary.GetPosition(), 3 * FrameBytes());
    EXPECT_EQ(seq.m_pFrame[0], PrimaryLuma(3));
    EXPECT_EQ(DisplayBits(), view.redraws.back().bits);
}

// A file cut short under the thread is the end of the sequence, not an error.
TEST_F(PlaybackThread, AFileTruncatedUnderTheThreadEndsAsTheSequenceDoes) {
    UseGeometry(false);
    const auto path = WriteSequence("cut.yuv", 6, PrimaryLuma);
    OpenPrimary(path);
    ShowFrame(1);
    seq.m_bLoop = FALSE;
    HeldReads reads;
    reads.Hold(path, 3 * FrameBytes()); // frame 4, read while frame 3 is shown
    view.onRedraw = [&](size_t i) {
        if (i != 1) return;
        std::filesystem::resize_file(path, 3 * FrameBytes() + 10);
        reads.Release();
    };

    Play();
    WaitForEnd();

    EXPECT_EQ(view.redraws.size(), 2u);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_TRUE(view.notices[0].error.empty());
    EXPECT_EQ(frame.m_nFrameNumber, 3);
    EXPECT_EQ(primary.GetPosition(), 3 * FrameBytes());
    EXPECT_EQ(seq.m_pFrame[0], PrimaryLuma(3));
}

// A display-mode change while playing recomposes at once under the frame lock; the picture it
// composes is always one whole frame, never a frame the thread is halfway through reading.
TEST_F(PlaybackThread, ACompositionUnderTheFrameLockNeverMeetsAHalfReadFrame) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    ShowFrame(1);
    frame.m_dFrameRate = 0.0;
    int compositions = 0;
    bool torn = false;
    const auto bytes = static_cast<size_t>(seq.m_nLumaBytes);

    Play();
    WaitForEnd([&] {
        {
            std::lock_guard lock(seq.m_frameLock);
            seq.m_bShowUV = !seq.m_bShowUV;
            seq.Compose();
            const uint8_t luma = seq.m_pFrame[0];
            torn |= !ShowsLuma(DisplayBits(), 0, seq.m_bih.biSizeImage, luma) ||
                    !ShowsLuma({seq.m_pFrame.get(), seq.m_pFrame.get() + bytes}, 0, bytes, luma);
        }
        if (++compositions == 300) seq.m_hStopEvent->SetEvent();
    });

    EXPECT_FALSE(torn);
    EXPECT_GE(compositions, 300);
    EXPECT_EQ(view.notices.size(), 1u);
}

// The stop helper signals and serves sends while it waits, so a thread blocked in its redraw
// request is always let go.
TEST_F(PlaybackThread, AThousandQuickStartStopPairsNeverDeadlock) {
    UseGeometry(false);
    OpenPrimary(WriteSequence("a.yuv", 3, PrimaryLuma));
    ShowFrame(1);
    frame.m_dFrameRate = 0.0;
    for (int i = 0; i < 1000; ++i) {
        Play();
        Stop();
        ASSERT_EQ(view.notices.size(), static_cast<size_t>(i + 1));
    }
    EXPECT_EQ(view.unknownMessages, 0);
}

} // namespace
