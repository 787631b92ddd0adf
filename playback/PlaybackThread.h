// The playback thread: read, compose, pace, count and paint frames until stopped or at the end.
#pragma once

#include "platform/Window.h"

#include <cstdint>

inline constexpr unsigned WM_PLAYBACK_REDRAW = WM_USER;    // paint the picture
inline constexpr unsigned WM_PLAYBACK_ENDED = WM_USER + 1; // the thread has ended

// The thread procedure; `param` is the document's CVidSeq, with m_pMainFrame and m_hStopEvent set
// (m_hViewWnd may be null: the messages then return at once). Always returns 0.
//
// While it runs, the sequence files, their positions and the frame buffers are its own (the files
// shared with the reading thread it starts, which reads the next frame meanwhile), and so is the
// display bitmap except inside its redraw request or while another thread holds m_frameLock; the
// thread holds that lock around each frame's hand-over and composition, never while it reads,
// sleeps or sends a message. It ends with m_dMeasuredFps at 0.0 and, as its last act, sends
// WM_PLAYBACK_ENDED; when a read or seek failed, m_strPlaybackError describes it by then.
unsigned PlaybackThreadProc(void* param);
