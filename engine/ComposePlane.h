// One plane of the frame alone as a grey picture: Y, or U or V at their own resolution repeated
// to the picture's size, each sample as it is. In delta viewing the right half shows the scaled
// difference of that plane alone around mid-grey, limited as every other mode is.
#pragma once

#include "engine/Compose.h"

#include <cstdint>

// `plane` is 1 for Y, 2 for U and 3 for V. Plain C++, a row at a time.
void ComposePlane(const ComposeInput& in, int32_t plane);
