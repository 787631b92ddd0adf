// The values the main frame carries for the whole program: frame number, rates, delta scale and
// caption. A plain base of CMainFrame, so the engine and the playback thread reach them without a
// window toolkit.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>

class CMainFrameState {
public:
    // Number of the frame on display; frames are numbered from 1. Written by the playback thread.
    Relaxed<int32_t> m_nFrameNumber{0};
    // Rate achieved while playing, measured once a second; 0.0 when not playing.
    Relaxed<double> m_dMeasuredFps{0.0};
    // Desired playback rate, read by the playback thread for every frame.
    Relaxed<double> m_dFrameRate{30.0};
    Relaxed<int32_t> m_nDeltaScale{1};
    // floor(log2(m_nDeltaScale)), 0 below 2: the left shift of delta mode.
    Relaxed<int32_t> m_nDeltaShift{0};
    std::string m_strCaption{"ostrand"};

    // User-interface thread only. The whole frames of the open sequence as last read (at an open,
    // a size change, End, Go to and the end of playback); -1 while no sequence is open.
    int64_t m_nSequenceFrames = -1;
    // A message for the message pane from the document: a file the size in force does not cut
    // into whole frames, or which of two files ends first. Each one posted is shown once and
    // stays in place of the idle text until the next command.
    std::string m_strNotice;
    uint32_t m_nNoticeCount = 0; // notices posted so far
    void PostNotice(std::string text);

    // Sets the scale and the shift that goes with it.
    void SetDeltaScale(int32_t scale);
    // The position of the highest set bit of `scale`; 0 for values below 2.
    static int32_t DeltaShiftOf(int32_t scale);
};
