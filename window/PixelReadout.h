// The text of the status pane that describes the pixel under the pointer.
#pragma once

#include "engine/PixelSamples.h"

#include <cstdint>
#include <string>

// "12, 34  Y 235 U 128 V 128" for one picture; with a right-hand picture both and their
// difference, left minus right:
// "12, 34  L Y 235 U 128 V 128 | R Y 233 U 128 V 129 | d Y 2 U 0 V -1".
// Written into `out`, whose room is reused: during playback the pane changes with every frame.
void FormatPixelReadout(std::string& out, int32_t x, int32_t y, const YuvSample& left,
                        const YuvSample* right = nullptr);

// The widest text the pane is laid out for: a dual pair at four digits a sample.
inline constexpr const char kPixelReadoutTemplate[] =
    "9999, 9999  L Y 1023 U 1023 V 1023 | R Y 1023 U 1023 V 1023 | d Y -1023 U -1023 V -1023";
