// The pair of frames on display as the measures see it: where the planes lie in the viewer's frame
// buffers, their measures, and which picture pixels show a given sample.
#pragma once

#include "compare/PairFiles.h"
#include "compare/PairMeasures.h"

#include <cstdint>
#include <optional>

class CVidSeq;

// The pair on display as the difference search and the plot read it from the files: both files of
// the layout and size in force, raw or Y4M. Empty unless both are open and of one layout, so that
// their frames can be compared byte for byte.
std::optional<PairSource> FilePairOnDisplay(const CVidSeq& seq);

// The measures of the right-hand frame against the left-hand one, at the files' own depth: the
// native samples when both are deeper than 8 bits, else the 8-bit samples shown (a pair of
// different depths is measured on what is shown of it). Nothing unless both hold a whole frame of
// the current geometry. The caller keeps the frame buffers still meanwhile.
std::optional<PairMeasures> MeasurePairOnDisplay(const CVidSeq& seq);

// The picture pixels that show sample `at` of the primary file's planes as the measures and the
// search name them: one pixel for a luminance or 4:4:4 chroma sample, the two (4:2:2) or two by
// two (4:2:0) pixels that share a subsampled one, fewer at an odd edge.
struct PixelBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};
PixelBox PixelsShowingSample(const CVidSeq& seq, const SamplePosition& at);
