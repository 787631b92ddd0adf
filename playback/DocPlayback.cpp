// Play and Stop: starting the playback thread, stopping it while the user-interface thread keeps
// serving it, the notice of its end and the enable rules of the transport commands.
#include "document/OstrandDoc.h"

#include "platform/AfxMessageBox.h"
#include "platform/CCmdUI.h"
#include "platform/CControlBar.h"
#include "platform/CFrameWnd.h"
#include "platform/CView.h"
#include "platform/EventPump.h"
#include "playback/PlaybackThread.h"
#include "window/MainFrameState.h"

namespace {

// Whether nothing is left to wait for: the end notice has been handled, or the thread is gone
// without one (its window no longer takes messages).
bool PlaybackOver(const CVidSeq& seq) {
    return !seq.m_bPlaying || !seq.m_pThread || seq.m_pThread->HasEnded();
}

// Checked before every wait of StopPlayback. The request stands until playback is over, so a
// thread that a click started while the wait went on is asked to stop as well.
bool StopRequestAnswered(CVidSeq& seq) {
    if (PlaybackOver(seq)) return true;
    seq.m_hStopEvent->SetEvent();
    return false;
}

// Joins and deletes the thread of a playback that is over. Once its notice has been handled the
// thread only returns, so the join is short and needs nothing from this thread.
void ReleaseEndedThread(CVidSeq& seq) {
    if (seq.m_pThread) {
        seq.m_pThread->Join();
        seq.m_pThread.reset();
    }
    if (seq.m_bPlaying) {
        // The notice never came (the view went first): ready again all the same.
        seq.m_bPlaying = FALSE;
        seq.m_bReady = TRUE;
    }
}

} // namespace

void COstrandDoc::OnSeqPlay() {
    if (!m_seq.m_bReady) {
        AfxMessageBox("Not ready to play", MB_OK);
        return;
    }
    // A playback that ended by itself has had its notice handled; its thread goes now.
    ReleaseEndedThread(m_seq);
    if (!m_seq.m_hStopEvent) m_seq.m_hStopEvent = std::make_unique<CAutoResetEvent>();
    auto waker = MakeEventPumpWaker();

    // A stop request that an earlier thread never saw must not end this one at once.
    m_seq.m_hStopEvent->ResetEvent();
    m_seq.m_bReady = FALSE;
    m_seq.m_bPlaying = TRUE;
    try {
        m_seq.m_pThread =
            AfxBeginThread(PlaybackThreadProc, &m_seq, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    } catch (...) {
        m_seq.m_bPlaying = FALSE;
        m_seq.m_bReady = TRUE;
        throw;
    }
    if (!m_seq.m_pThread) {
        m_seq.m_bPlaying = FALSE;
        m_seq.m_bReady = TRUE;
        AfxMessageBox("Can't start playback: the system refused a new thread.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The thread's end wakes StopPlayback's wait even when no notice can reach the view.
    m_seq.m_pThread->SetOnFinished(std::move(waker));
    m_seq.m_pThread->ResumeThread();
}

void COstrandDoc::OnSeqStop() {
    StopPlayback();
    if (CMainFrameState* state = GetFrameState()) state->m_dMeasuredFps = 0.0;
}

// The thread may be blocked in a redraw request, so the wait keeps dispatching events. Requests
// that arrive during the wait (a second Stop, a drop, a size change, a dual open) run this again
// from inside it: each returns only when no thread runs, and the first to find the thread over
// deletes it, so the others never use it afterwards.
void COstrandDoc::StopPlayback() {
    if (m_seq.m_bPlaying) DispatchEventsUntil([this] { return StopRequestAnswered(m_seq); });
    ReleaseEndedThread(m_seq);
}

void COstrandDoc::PlaybackEnded() {
    m_seq.m_bReady = TRUE;
    m_seq.m_bPlaying = FALSE;
    // The thread touches the files no more: the length is read afresh, as End would.
    RefreshSequenceLength();
    if (const CMainFrameState* state = GetFrameState();
        state && state->m_nFrameNumber == state->m_nSequenceFrames)
        NoteEndReached();
    CFrameWnd* frame = GetFrame();
    if (frame) {
        // Play and the navigation buttons come back now, not at the next idle update.
        if (CControlBar* toolbar = frame->GetControlBar(AFX_IDW_TOOLBAR))
            toolbar->OnUpdateCmdUI(frame, TRUE);
    }
    if (!m_seq.m_strPlaybackError.empty()) {
        // The thread waits for this handler to return; the message is shown after it has.
        const std::string text = std::move(m_seq.m_strPlaybackError);
        m_seq.m_strPlaybackError.clear();
        AfxMessageBoxWhenIdle(text, MB_OK | MB_ICONEXCLAMATION, GetView());
    }
}

void COstrandDoc::OnUpdateSeqPlay(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bReady);
}

void COstrandDoc::OnUpdateSeqStop(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bPlaying);
}

void COstrandDoc::OnUpdateSeqNavigate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bReady && !m_seq.m_bPlaying);
}
