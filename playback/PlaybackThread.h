// The playback thread: read, compose, pace, count and paint frames until stopped or at the end.
#pragma once

inline constexpr unsigned WM_PLAYBACK_REDRAW = 0x0400;       // WM_USER: paint the picture
inline constexpr unsigned WM_PLAYBACK_ENDED = 0x0400 + 1;    // WM_USER + 1: the thread has ended

// The thread procedure; `param` is the document's CVidSeq. Always returns 0.
unsigned PlaybackThreadProc(void* param);
