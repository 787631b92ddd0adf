/*
 * Passes messages from a sending thread to the serving thread through a one-message slot guarded
 * by a mutex, and records what each message finds. The sender fills the slot and blocks; the
 * serving loop empties it, runs the handler and wakes the sender. One condition variable carries
 * all these wake-ups, so each wait checks its own flag.
 */
#include "RecordingView.h"

#include "engine/VidSeq.h"
#include "platform/TickCount.h"
#include "playback/PlaybackThread.h"
#include "window/MainFrameState.h"

CRecordingView::CRecordingView(CVidSeq& seq, CMainFrameState& frame)
    : m_seq(seq), m_frame(frame), m_servingThread(std::this_thread::get_id()) {}

LRESULT CRecordingView::SendMessage(unsigned message, WPARAM, LPARAM) {
    // Waiting here would deadlock: the thread that should serve the message would be the one
    // asleep.
    if (std::this_thread::get_id() == m_servingThread) {
        Handle(message);
        return 0;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_bPending; });
    m_bPending = true;
    m_nPending = message;
    // Still true from the previous message; left so, the wait below would return before this one
    // was handled.
    m_bServed = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_bServed; });
    return 0;
}

void CRecordingView::ThreadFinished() {
    std::lock_guard lock(m_mutex);
    m_bFinished = true;
    m_changed.notify_all();
}

void CRecordingView::Rearm() {
    std::lock_guard lock(m_mutex);
    // Left set, the flag would end the next serving loop at its first moment without a message.
    m_bFinished = false;
}

void CRecordingView::ServeUntilFinished(const std::function<void()>& betweenMessages) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!betweenMessages) m_changed.wait(lock, [this] { return m_bPending || m_bFinished; });
        // Checked before the finished flag, so a message already waiting is still handled.
        if (m_bPending) {
            const unsigned message = m_nPending;
            // The handler runs unlocked, so onRedraw may call methods that lock; m_bPending stays
            // true meanwhile, keeping other senders out of the slot.
            lock.unlock();
            Handle(message);
            lock.lock();
            m_bPending = false;
            m_bServed = true;
            m_changed.notify_all();
            continue;
        }
        if (m_bFinished) return;
        lock.unlock();
        betweenMessages();
        lock.lock();
    }
}

void CRecordingView::Handle(unsigned message) {
    if (message == WM_PLAYBACK_REDRAW) {
        Redraw r;
        r.frameNumber = m_frame.m_nFrameNumber;
        r.measuredFps = m_frame.m_dMeasuredFps;
        r.tick = GetTickCount();
        // A null buffer leaves the byte 0.
        if (m_seq.m_pFrame) r.primaryByte = m_seq.m_pFrame[0];
        if (m_seq.m_pDualFrame) r.dualByte = m_seq.m_pDualFrame[0];
        if (m_seq.m_pDisplayBits)
            r.bits.assign(m_seq.m_pDisplayBits.get(),
                          m_seq.m_pDisplayBits.get() + m_seq.m_bih.biSizeImage);
        redraws.push_back(std::move(r));
        if (onRedraw) onRedraw(redraws.size() - 1);
    } else if (message == WM_PLAYBACK_ENDED) {
        notices.push_back({m_frame.m_nFrameNumber, m_frame.m_dMeasuredFps, GetTickCount(),
                           m_seq.m_strPlaybackError});
    } else {
        ++unknownMessages;
    }
}
