// The native samples of deep frames as the vector compositions take them: one picture, or two of
// the same layout, each with its chroma shared by at most two pixels in each direction.
// ComposeDeep (engine/ComposeDeep.h) fills it for the frames that qualify and composes the others
// itself.
#pragma once

#include "colour/ColourConversion.h"

#include <cstdint>

// The planes of one picture: Y rows of the width, chroma rows of NativeComposeInput::chromaWidth
// samples, top row first; each sample within the conversion's depth.
struct NativePicture {
    const uint16_t* planes[3] = {};
    int32_t strides[3] = {}; // in samples
};

struct NativeComposeInput {
    NativePicture primary, dual;
    bool hasDual = false;
    int32_t width = 0, height = 0;
    int32_t chromaShiftX = 0, chromaShiftY = 0; // 0 or 1
    int32_t chromaWidth = 0;
    bool hasChroma = true; // false: every pixel has neutral chroma, and both pictures have none
    bool showY = true, showUV = true; // not both false
    bool delta = false;
    int32_t shift = 0;
    const ColourConversion* colour = nullptr; // of the form Scaled at the samples' depth
    uint8_t* bits = nullptr;
    int32_t rowPitch = 0;
    int32_t rowBegin = 0, rowEnd = INT32_MAX; // the bitmap rows, as in ComposeInput
};
