// Calls from the document's life cycle into members that are built separately. Until those are
// in, each does nothing; then it becomes a plain call of the member named.
#pragma once

#include <string>

class COstrandDoc;

// Becomes doc.StopPlayback().
void CallStopPlayback(COstrandDoc& doc);
// Becomes doc.PlaybackEnded().
void CallPlaybackEnded(COstrandDoc& doc);
// Becomes doc.OpenDualFile(path).
void CallOpenDualFile(COstrandDoc& doc, const std::string& path);
// Becomes doc.ApplyFrameSize().
void CallApplyFrameSize(COstrandDoc& doc);
// Becomes doc.FitFrameToPicture().
void CallFitFrameToPicture(COstrandDoc& doc);
