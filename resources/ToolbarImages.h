// The toolbar's button images, 16 by 15 pixels on a transparent ground, drawn in the colours of
// the 16-colour palette.
#pragma once

#include "platform/Types.h"

#include <QImage>

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

// The image of the button of command `nID`; a null image for a command without a button.
QImage ToolbarImage(UINT nID);
