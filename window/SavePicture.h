// File > Save Picture As... and Copy Picture: the composed picture as the view shows it at 1:1
// (one picture, or both of a pair side by side, in the display mode in force), as a PNG file or
// on the clipboard.
#pragma once

#include "platform/Types.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>

class CVidSeq;
struct CommandTargets;

// The display bitmap as a top-down image; null when there is none. While playing, the frame on
// display is taken whole, never half composed.
QImage DisplayedPicture(CVidSeq& seq);

// Writes `image` to `path` as PNG; empty on success, otherwise why it could not be written.
std::string WritePng(const QImage& image, const std::string& path);

void OnFileSavePicture(const CommandTargets& targets, UINT nID);
void OnEditCopyPicture(const CommandTargets& targets, UINT nID);

// Tests answer the save dialog instead of showing it: a path for Save, nothing for Cancel. An
// empty function shows the real dialog again.
using SavePictureDialogHandler = std::function<std::optional<std::string>()>;
void SetSavePictureDialogHandlerForTesting(SavePictureDialogHandler handler);
