// Turning a frame of any layout into the 8-bit planar frame the compositor shows, and, for samples
// deeper than 8 bits, into planar 16-bit planes of the native values.
//
// The shown frame is Y (W x H bytes), then U, then V: each chroma plane either 4:2:0, with
// ceil(W/2) x ceil(H/2) samples, or 4:4:4, W x H. A layout with 4:2:2 chroma is shown through the
// 4:4:4 form, each sample repeated for the two columns it covers; 4:2:0 is repeated for the two
// rows and columns when the other picture of a pair needs the 4:4:4 form.
//
// A sample of depth d > 8 is shown as min(255, (v + 2^(d-9)) >> (d-8)), its top 8 bits rounded to
// nearest, after p010le's words are shifted down by 6 and every value is limited to the depth's
// maximum (never wrapped). The native planes hold those limited values.
#pragma once

#include "formats/PixelLayout.h"

#include <cstdint>
#include <optional>

// The byte counts of the shown 8-bit planar frame.
struct PlanarGeometry {
    int32_t width = 0, height = 0;
    bool b444 = false;
    int32_t lumaBytes = 0;
    int32_t chromaWidth = 0, chromaHeight = 0; // samples of a chroma plane
    int32_t chromaBytes = 0;                   // chromaWidth * chromaHeight
    int32_t frameBytes = 0;                    // lumaBytes + 2 * chromaBytes
};

// Empty when a count does not fit a signed 32-bit value (the size is checked to be positive).
std::optional<PlanarGeometry> ComputePlanarGeometry(int32_t width, int32_t height, bool b444);

// Whether a layout is shown through the 4:2:0 form (4:2:0 chroma, or none); every other layout
// needs 4:4:4.
inline bool ShownAs420(const PixelLayout& layout) {
    return !layout.HasChroma() || (layout.chromaShiftX == 1 && layout.chromaShiftY == 1);
}

// Whether the file's frame can be read straight into the shown frame: 8-bit planar, U first, in
// the shown chroma form (or no chroma, whose shown planes stay neutral).
bool ReadsAsShown(const PixelLayout& layout, bool shown444);

// Samples of the native 16-bit planes: Y, then U, then V at the layout's own chroma size.
inline int64_t NativeSamples(const LayoutGeometry& g) {
    return int64_t(g.width) * g.height + 2 * int64_t(g.chromaWidth) * g.chromaHeight;
}

// Whether the file's frame, as stored, is its native planes: planar (or luminance-only) words of
// the machine's byte order, the bits at the bottom, U first. Such a frame is read straight into
// the native planes and unpacked where it lies, saving a copy of the deep frame.
bool NativeIsStored(const PixelLayout& layout);

// Where UnpackFrame writes. `native` is null for 8-bit layouts and holds NativeSamples otherwise.
// For a layout whose native planes are stored (NativeIsStored), the frame unpacked may be the
// native planes themselves: values above the depth's maximum are then limited where they lie.
struct UnpackTarget {
    uint8_t* shown = nullptr; // the 8-bit planar frame of `geometry`
    PlanarGeometry geometry;
    uint16_t* native = nullptr;
};

// Converts one whole frame (layout.frameBytes bytes at `frame`), a large one in bands of rows on
// the shared row-band pool (parallel/RowBands.h). A shown frame without chroma planes to fill (a
// luminance-only layout) keeps its chroma bytes untouched.
void UnpackFrame(const PixelLayout& layout, const LayoutGeometry& geometry, const uint8_t* frame,
                 const UnpackTarget& target);

// As UnpackFrame, with the row converters of one variant (formats/UnpackVariants.h) rather than
// the fastest this processor runs.
struct UnpackVariant;
void UnpackFrameWith(const UnpackVariant& variant, const PixelLayout& layout,
                     const LayoutGeometry& geometry, const uint8_t* frame,
                     const UnpackTarget& target);

// A frame of native samples as black: Y 0, chroma at the middle of the depth's range.
void FillNativeBlack(const PixelLayout& layout, const LayoutGeometry& geometry, uint16_t* native);
