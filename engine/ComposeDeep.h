// Composition from the native samples of files deeper than 8 bits, in a standard colour
// conversion: limited range at depth d puts black at 16 * 2^(d - 8) and white at 235 * 2^(d - 8),
// so nothing is lost to a shift to 8 bits first. A picture without native samples (an 8-bit file
// beside a deep one) is read from its 8-bit frame. The modes and the delta follow the 8-bit
// composition: the delta is the difference of the two pictures' colour sums, which both
// conversions keep in the same fixed-point units. The conversions are formulas without tables
// (colour/DeepConversions.h). Frames of one deep layout, with chroma shared by at most two pixels
// each way, go to the vector compositions (engine/ComposeSimd.h), bit-exact with
// ComposeNativeScalar; any other mixture is composed here in plain C++.
#pragma once

#include "colour/ColourChoice.h"
#include "engine/Compose.h"
#include "engine/NativeCompose.h"
#include "engine/VidSeq.h"

#include <optional>

struct DeepComposeInput {
    FrameSamples primary;
    FrameSamples dual;                                // empty for a single picture
    ColourChoice colour = ColourChoice::Bt709Limited; // a standard choice, never Built-in
    bool showY = true, showUV = true;
    bool delta = false;
    int32_t shift = 0; // 0 to kMaxDeltaShift
    uint8_t* bits = nullptr;
    int32_t rowPitch = 0;
    // The bitmap rows composed, [rowBegin, rowEnd) within 0 to the height; every row unless
    // narrowed. Bands compose to the same bytes as the whole.
    int32_t rowBegin = 0;
    int32_t rowEnd = INT32_MAX;
};

// Whether a frame is to be composed from its native samples in this choice: it has them, and
// the choice is a standard one.
bool ComposesDeep(const FrameSamples& samples, ColourChoice colour);

// The input of the vector compositions for these frames, or none when they do not take them (the
// nothing mode included).
std::optional<NativeComposeInput> NativeInputOf(const DeepComposeInput& in);

// The rows of the range, on the calling thread: the fastest composition that takes the frames.
void ComposeDeep(const DeepComposeInput& in);
// The same bytes in plain C++, one pixel at a time, for any mixture of frames.
void ComposeDeepScalar(const DeepComposeInput& in);
// The reference of the vector compositions of native samples: ComposeDeepScalar's arithmetic.
void ComposeNativeScalar(const NativeComposeInput& in);
// ComposeDeep split into bands of rows on the shared pool of threads when the frame is large
// enough to gain from it; the same bytes as ComposeDeep.
void ComposeDeepInBands(const DeepComposeInput& in);
