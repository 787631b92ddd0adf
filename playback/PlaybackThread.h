// The playback thread: read, compose, pace, count and paint frames until stopped or at the end.
#pragma once

#include "platform/Window.h"

#include <cstdint>

inline constexpr unsigned WM_PLAYBACK_REDRAW = WM_USER;    // paint the picture
inline constexpr unsigned WM_PLAYBACK_ENDED = WM_USER + 1; // the thread has ended

// The thread procedure; `param` is the document's CVidSeq, with m_pMainFrame, m_hStopEvent and
// m_hViewWnd set. Always returns 0. While it runs the sequence files, their positions and the
// frame buffers are its own; the display bitmap and the frame buffers may be touched by another
// thread only inside the thread's redraw request or while holding m_frameLock, which the thread
// never holds while it sleeps or sends a message. It ends with m_dMeasuredFps at 0.0 and, as its
// last act, sends WM_PLAYBACK_ENDED; a read or seek that failed is described in
// m_strPlaybackError by then.
unsigned PlaybackThreadProc(void* param);

// Whole milliseconds between frames at `framesPerSecond`: 1000 / rate truncated toward zero. A rate
// of 0, a negative or undefined rate, and one so small that the interval does not fit 32 bits give
// 0, so frames follow one another as fast as they can be shown.
int32_t PlaybackIntervalMs(double framesPerSecond);
