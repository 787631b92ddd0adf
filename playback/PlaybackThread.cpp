#include "playback/PlaybackThread.h"

#include "engine/PairOnDisplay.h"
#include "engine/VidSeq.h"
#include "platform/CFile.h"
#include "platform/CFileException.h"
#include "platform/TickCount.h"
#include "playback/FrameDeadlines.h"
#include "playback/FrameReadAhead.h"
#include "window/MainFrameState.h"

#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr int32_t kLargestFrameNumber = std::numeric_limits<int32_t>::max();
constexpr int kPrimary = 0, kDual = 1; // indices of the two files

// One playback from start to end. Tick arithmetic is unsigned: tick counts wrap every 2^32 ms and
// every difference is taken modulo 2^32.
class CPlaybackLoop {
public:
    explicit CPlaybackLoop(CVidSeq& seq)
        : m_seq(seq), m_frame(*seq.m_pMainFrame), m_pFiles{seq.m_pFile, seq.m_pDualFile.get()},
          m_readAhead(seq) {}

    void Run();

private:
    bool StopRequested() { return m_seq.m_hStopEvent->Poll(); }
    bool ReadAndComposeNextFrame();
    void HandOverAndCompose();
    void StartReading();
    bool ReadNextFrame();
    bool FramesWhole() const;
    bool RestartAtFrameOne();
    void StepBackToFrameOnDisplay();
    void ReturnToFrameOnDisplay();
    void ReturnFilesToFrameOnDisplay();
    void DropFrameReadAhead();
    void MeasurePair();
    void PaceFrame();
    void WaitBetweenFrames(uint32_t milliseconds);
    void MeasureRate();

    int FileCount() const { return m_seq.m_bDual ? 2 : 1; }
    uint32_t FrameBytes() const { return static_cast<uint32_t>(m_seq.m_nFrameBytes); }

    CVidSeq& m_seq;
    CMainFrameState& m_frame;
    CFile* const m_pFiles[2];        // the primary and the dual file
    uint32_t m_nCount[2] = {0, 0};   // bytes of the last read of each file
    int64_t m_nShownEnd[2] = {0, 0}; // where each stood before the read in hand; -1 unknown
    int32_t m_nShownNumber = 0;      // the frame number on display when this step began
    std::exception_ptr m_startError; // the next read could not start

    CFrameReadAhead m_readAhead; // the frames are read into its buffers, then handed over

    CFrameDeadlines m_deadlines;
    uint32_t m_nWindowStart = 0, m_nFramesInWindow = 1;
};

void CPlaybackLoop::Run() {
    const uint32_t t0 = GetTickCount();
    m_deadlines.Start(t0);
    m_nWindowStart = t0;
    m_nFramesInWindow = 1;

    StartReading();
    while (!StopRequested()) {
        if (!ReadAndComposeNextFrame()) break;
        PaceFrame();
        m_frame.m_nFrameNumber += 1;
        MeasureRate();
        SendMessage(m_seq.m_hViewWnd, WM_PLAYBACK_REDRAW, 0, 0);
    }
    DropFrameReadAhead();

    m_frame.m_dMeasuredFps = 0.0;
    SendMessage(m_seq.m_hViewWnd, WM_PLAYBACK_ENDED, 0, 0);
}

// False when playback ends here. A file error ends it as the end of the sequence does, with the
// files back where they stood and the error kept for the user-interface thread to report.
// The reads happen outside the frame lock, into the read-ahead buffers, so a paint or a mode
// change on the user-interface thread never waits for the disk; the frame on display stays in
// the sequence's buffers until every file has delivered the next one.
bool CPlaybackLoop::ReadAndComposeNextFrame() {
    try {
        m_nShownNumber = m_frame.m_nFrameNumber;
        if (!ReadNextFrame()) return false;
    } catch (const CFileException& e) {
        m_seq.m_strPlaybackError = e.GetErrorMessage();
        ReturnToFrameOnDisplay();
        return false;
    }
    HandOverAndCompose();
    return true;
}

// The lock covers only the hand-over of the whole frame and its composition. Once handed over,
// the read-ahead buffers hold nothing anyone looks at, so the next frame is read into them while
// this one is composed as well as while it is paced and painted.
void CPlaybackLoop::HandOverAndCompose() {
    std::lock_guard lock(m_seq.m_frameLock);
    m_readAhead.HandOver(FileCount());
    StartReading();
    m_seq.Compose();
    MeasurePair();
}

// The next frame is read on the reading thread while this one is composed, paced and painted; the
// loop takes it, and looks at the files again, only at its next step. The files' positions before
// the read are those of the frame on display. A file that cannot tell its position fails the
// next step, as its read would.
void CPlaybackLoop::StartReading() {
    m_nShownEnd[kPrimary] = m_nShownEnd[kDual] = -1;
    try {
        for (int i = 0; i < FileCount(); ++i)
            if (m_pFiles[i]) m_nShownEnd[i] = static_cast<int64_t>(m_pFiles[i]->GetPosition());
    } catch (const CFileException&) {
        m_startError = std::current_exception();
        return;
    }
    m_readAhead.Start(FileCount());
}

// Frame numbers are 32-bit: the largest one is the end of the sequence, however much more the
// files hold, so no number on display ever overflows.
bool CPlaybackLoop::ReadNextFrame() {
    if (m_startError) std::rethrow_exception(std::exchange(m_startError, nullptr));
    m_readAhead.Finish(m_nCount);
    if (FramesWhole() && m_frame.m_nFrameNumber < kLargestFrameNumber) return true;
    if (m_seq.m_bLoop) return RestartAtFrameOne();
    StepBackToFrameOnDisplay();
    return false;
}

bool CPlaybackLoop::FramesWhole() const {
    for (int i = 0; i < FileCount(); ++i)
        if (m_nCount[i] < FrameBytes()) return false;
    return true;
}

// Frame 1 is read only once the end has been met: nothing is read ahead round the end. When even
// frame 1 is not whole the files stay where the short reads left them.
bool CPlaybackLoop::RestartAtFrameOne() {
    m_frame.m_nFrameNumber = 0;
    for (int i = 0; i < FileCount(); ++i)
        if (m_pFiles[i]) m_pFiles[i]->Seek(0, CFile::begin);
    m_readAhead.Start(FileCount());
    m_readAhead.Finish(m_nCount);
    return FramesWhole();
}

// Each file again stands just after the frame on display. The short reads went to the read-ahead
// buffers, so the sequence's buffers still hold the frame on display for a later recomposition.
void CPlaybackLoop::StepBackToFrameOnDisplay() {
    for (int i = 0; i < FileCount(); ++i)
        if (m_pFiles[i]) m_pFiles[i]->Seek(-static_cast<int64_t>(m_nCount[i]), CFile::current);
}

// After a file error: as far as the files allow, back to the state before this step. The frame
// buffers were not touched by the failed step.
void CPlaybackLoop::ReturnToFrameOnDisplay() {
    m_frame.m_nFrameNumber = m_nShownNumber;
    ReturnFilesToFrameOnDisplay();
}

// Playback stopped with the next frame read or being read: that frame is not shown, and the files
// go back to just after the frame on display, as though it had never been read. Its error, had
// the read failed, is not reported: no read of a frame that is not shown fails playback.
void CPlaybackLoop::DropFrameReadAhead() {
    if (!m_readAhead.Reading()) return;
    m_readAhead.Drop();
    ReturnFilesToFrameOnDisplay();
}

void CPlaybackLoop::ReturnFilesToFrameOnDisplay() {
    for (int i = 0; i < FileCount(); ++i) {
        if (!m_pFiles[i] || m_nShownEnd[i] < 0) continue;
        try {
            m_pFiles[i]->Seek(m_nShownEnd[i], CFile::begin);
        } catch (const CFileException&) {
            // The first error is the one reported; this file stays where it is.
        }
    }
}

// The PSNR pane of a pair shows the measures of every frame played; they are taken here, with the
// frame, so that the user-interface thread never measures while playing. Nothing is allocated.
void CPlaybackLoop::MeasurePair() {
    m_seq.m_playedMeasures = m_seq.m_bDual ? MeasurePairOnDisplay(m_seq) : std::nullopt;
}

// The first frame is shown at once and fixes the schedule. Frames on time are due one interval
// after the one before, counted from the anchor so waits do not drift; a late frame moves the
// anchor to its own time instead of hurrying the frames after it.
void CPlaybackLoop::PaceFrame() {
    const int32_t remaining = m_deadlines.RemainingMs(GetTickCount());
    const double rate = m_frame.m_dFrameRate;
    if (remaining > 0) {
        WaitBetweenFrames(static_cast<uint32_t>(remaining));
        m_deadlines.NextOnTime(rate);
    } else {
        m_deadlines.NextFromLate(GetTickCount(), rate);
    }
}

// A stop request ends the wait at once, whatever the rate: the frame that waited is then counted
// and shown, and the poll before the next read ends playback, as after a full wait.
void CPlaybackLoop::WaitBetweenFrames(uint32_t milliseconds) {
    SleepUnlessSignalled(milliseconds, *m_seq.m_hStopEvent);
}

// Once at least a second has passed since the window opened, the rate is the frames counted in
// it, this one included, per elapsed second.
void CPlaybackLoop::MeasureRate() {
    const uint32_t elapsed = GetTickCount() - m_nWindowStart;
    if (elapsed < 1000) {
        ++m_nFramesInWindow;
        return;
    }
    const int64_t frameMilliseconds = int64_t{m_nFramesInWindow} * 1000;
    m_frame.m_dMeasuredFps = static_cast<double>(frameMilliseconds) / elapsed;
    m_nWindowStart = GetTickCount();
    m_nFramesInWindow = 1;
}

} // namespace

unsigned PlaybackThreadProc(void* param) {
    auto& seq = *static_cast<CVidSeq*>(param);
    std::unique_ptr<CPlaybackLoop> loop;
    try {
        loop = std::make_unique<CPlaybackLoop>(seq);
    } catch (const CGeometryException& e) {
        // No memory for the read-ahead buffers: playback ends before its first frame.
        seq.m_strPlaybackError = e.what();
        seq.m_pMainFrame->m_dMeasuredFps = 0.0;
        SendMessage(seq.m_hViewWnd, WM_PLAYBACK_ENDED, 0, 0);
        return 0;
    }
    loop->Run();
    return 0;
}
