// The conversions of samples deeper than 8 bits, one per standard choice and depth. They are
// formulas without tables, made together on first use into storage of their own, so that
// neither a change of the choice nor a frame played allocates anything.
#pragma once

#include "colour/ColourChoice.h"
#include "colour/ColourConversion.h"

#include <cstdint>

// The conversion of a standard choice at a depth of 9 to 16 bits, or null: Built-in, or a depth
// outside that span.
const ColourConversion* DeepConversionOf(ColourChoice choice, int32_t depth);
