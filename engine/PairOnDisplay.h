// The pair of frames on display as the measures see it: where the planes lie in the viewer's frame
// buffers, their measures, and which picture pixels show a given sample.
#pragma once

#include "compare/FrameLayout.h"
#include "compare/PairMeasures.h"

#include <cstdint>
#include <optional>

class CVidSeq;

// The planes of a frame of the current geometry. A chroma plane is read as the viewer shows it:
// whole rows aligned to the end of the plane (in 4:2:0 with an odd size the plane holds a few
// bytes more than its whole rows, which no picture pixel shows).
FrameLayout FrameLayoutOf(const CVidSeq& seq);

// The measures of the right-hand frame against the left-hand one; nothing unless both hold a whole
// frame of the current geometry. The caller keeps the frame buffers still meanwhile.
std::optional<PairMeasures> MeasurePairOnDisplay(const CVidSeq& seq);

// The picture pixels that show sample `at`: one pixel for a luminance sample (or a 4:4:4 chroma
// sample), the block that shares a 4:2:0 chroma sample (two by two, more at an odd edge).
struct PixelBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};
PixelBox PixelsShowingSample(const CVidSeq& seq, const SamplePosition& at);
