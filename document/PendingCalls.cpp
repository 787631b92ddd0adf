#include "document/PendingCalls.h"

#include "document/OstrandDoc.h"

void CallStopPlayback(COstrandDoc& doc) {
    doc.StopPlayback();
}

void CallPlaybackEnded(COstrandDoc& doc) {
    doc.PlaybackEnded();
}

void CallOpenDualFile(COstrandDoc&, const std::string&) {}

void CallApplyFrameSize(COstrandDoc& doc) {
    doc.ApplyFrameSize();
}

void CallFitFrameToPicture(COstrandDoc& doc) {
    doc.FitFrameToPicture();
}

// The framework's own open, until sequence files open for real: the file is checked and a
// failure reported. Goes when COstrandDoc::OnOpenDocument is defined with the sequence files.
BOOL COstrandDoc::OnOpenDocument(const std::string& path) {
    return CDocument::OnOpenDocument(path);
}
