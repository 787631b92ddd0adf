// The arithmetic of the PSNR plot: where a frame and a value lie in the plot area, and back.
#pragma once

#include <cstdint>

struct PlotScale {
    int32_t left = 0, top = 0, width = 1, height = 1; // the plot area, in widget pixels
    int64_t frames = 1;                               // frames 1 to `frames` across
    double lowDb = 0.0, highDb = 1.0;                 // values from bottom to top
};

// The x of frame `frame` (from 1): frames spread evenly, frame 1 at the left edge and the last one
// at the right.
int32_t XOfFrame(const PlotScale& s, int64_t frame);
// The frame nearest to x, held within 1 to `frames`.
int64_t FrameAtX(const PlotScale& s, int32_t x);
// The y of a value, held within the area.
int32_t YOfDb(const PlotScale& s, double db);
// A round range that holds every value from `low` to `high`, at least 1 dB tall, with the step
// between labelled lines.
struct DbRange {
    double low = 0.0, high = 1.0, step = 1.0;
};
DbRange RoundDbRange(double low, double high);
