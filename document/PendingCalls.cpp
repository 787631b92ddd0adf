#include "document/PendingCalls.h"

#include "document/OstrandDoc.h"
#include "platform/CCmdUI.h"

void CallStopPlayback(COstrandDoc& doc) {
    doc.StopPlayback();
}

void CallPlaybackEnded(COstrandDoc& doc) {
    doc.PlaybackEnded();
}

void CallOpenDualFile(COstrandDoc& doc, const std::string& path) {
    doc.OpenDualFile(path);
}

void CallApplyFrameSize(COstrandDoc& doc) {
    doc.ApplyFrameSize();
}

void CallFitFrameToPicture(COstrandDoc& doc) {
    doc.FitFrameToPicture();
}

// Goes when playback's update handlers land: the navigation commands are enabled while a
// sequence is loaded and no playback runs.
void COstrandDoc::OnUpdateSeqNavigate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bReady && !m_seq.m_bPlaying);
}
