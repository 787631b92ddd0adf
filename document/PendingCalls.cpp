#include "document/PendingCalls.h"

#include "document/OstrandDoc.h"
#include "platform/CCmdUI.h"

// Until playback exists no thread can run, so there is nothing to stop.
void CallStopPlayback(COstrandDoc&) {}

void CallPlaybackEnded(COstrandDoc&) {}

void CallOpenDualFile(COstrandDoc& doc, const std::string& path) {
    doc.OpenDualFile(path);
}

void CallApplyFrameSize(COstrandDoc&) {}

void CallFitFrameToPicture(COstrandDoc&) {}

// Goes when playback's update handlers land: the navigation commands are enabled while a
// sequence is loaded and no playback runs.
void COstrandDoc::OnUpdateSeqNavigate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bReady && !m_seq.m_bPlaying);
}
