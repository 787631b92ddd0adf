/*
 * Each function passes straight through to one member of the document it is given, so callers need
 * only COstrandDoc's forward declaration.
 */
#include "document/PendingCalls.h"

#include "document/OstrandDoc.h"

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
