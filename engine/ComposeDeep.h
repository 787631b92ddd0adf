// Composition from the native samples of files deeper than 8 bits, in a standard colour
// conversion: limited range at depth d puts black at 16 * 2^(d - 8) and white at 235 * 2^(d - 8),
// so nothing is lost to a shift to 8 bits first. Plain C++, one pixel at a time; a picture
// without native samples (an 8-bit file beside a deep one) is read from its 8-bit frame. The
// modes and the delta follow the 8-bit composition: the delta is the difference of the two
// pictures' colour sums, which both conversions keep in the same fixed-point units.
#pragma once

#include "colour/ColourChoice.h"
#include "engine/Compose.h"
#include "engine/VidSeq.h"

struct DeepComposeInput {
    FrameSamples primary;
    FrameSamples dual;                                // empty for a single picture
    ColourChoice colour = ColourChoice::Bt709Limited; // a standard choice, never Built-in
    bool showY = true, showUV = true;
    bool delta = false;
    int32_t shift = 0; // 0 to kMaxDeltaShift
    uint8_t* bits = nullptr;
    int32_t rowPitch = 0;
};

// Whether a frame is to be composed from its native samples in this choice.
bool ComposesDeep(const FrameSamples& samples, ColourChoice colour);

// The conversion of a standard choice at a depth above 8, built on first use and kept for the
// process.
const ColourConversion& DeepConversionOf(ColourChoice colour, int32_t depth);

void ComposeDeep(const DeepComposeInput& in);
