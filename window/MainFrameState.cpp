/*
 * Derives the delta shift from the scale and counts posted notices.
 */
#include "window/MainFrameState.h"

int32_t CMainFrameState::DeltaShiftOf(int32_t scale) {
    int32_t shift = 0;
    // Scale 8 passes through 4, 2, 1, giving 3.
    for (int32_t v = scale >> 1; v > 0; v >>= 1)
        ++shift;
    return shift;
}

void CMainFrameState::SetDeltaScale(int32_t scale) {
    m_nDeltaScale = scale;
    m_nDeltaShift = DeltaShiftOf(scale);
}

void CMainFrameState::PostNotice(std::string text) {
    m_strNotice = std::move(text);
    // Rises even when the same text is posted again.
    ++m_nNoticeCount;
}
