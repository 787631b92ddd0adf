// Measures a pair of sequences frame after frame, from frame 1 on. A few workers each read and
// measure every few frames of both files, a few frames ahead, and the frames are handed on in
// order: reading (copying from the page cache) and measuring overlap and spread over processors.
#pragma once

#include "compare/PairMeasures.h"

#include <cstdint>
#include <functional>

class PairFiles;

// Called for each frame in order with its number (from 1) and its measures; returning false ends
// the measurement.
using FrameMeasured = std::function<bool(int64_t frame, const PairMeasures& measures)>;

// Measures frames 1 to `count`, or until a file no longer holds the next frame whole (it shrank
// meanwhile). Returns the frames measured. Fewer workers start when the system refuses threads,
// and with none the caller's thread measures alone. Throws PairFileError when a read fails or
// the frames cannot be had in memory.
int64_t MeasurePair(PairFiles& files, int64_t count, const FrameMeasured& onFrame);

// The next `count` thread starts of the measurement are refused, as by a system out of threads.
void RefuseThreadStartsForTesting(int count);
