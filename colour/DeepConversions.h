// The conversions of samples deeper than 8 bits, one per standard choice and depth, made when a
// file of that depth is set up and kept for the process. The composition only looks them up, so
// nothing is built or allocated on the thread that plays the frames.
#pragma once

#include "colour/ColourChoice.h"
#include "colour/ColourConversion.h"

#include <cstdint>

// Makes the conversions of every standard choice at `depth` (9 to 16) that are not made yet, so
// that changing the choice later needs nothing new. False when the memory for them is refused;
// the ones made stay.
bool PrepareDeepConversions(int32_t depth);

// The conversion made for a standard choice and depth, or null: Built-in, a depth of 8 or less,
// or one never prepared.
const ColourConversion* PreparedDeepConversion(ColourChoice choice, int32_t depth);
