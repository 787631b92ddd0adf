// The search for the nearest frame after (or before) a given one at which two files differ, and
// for the first differing sample of that frame. Both files are read in large blocks of whole frames
// and their samples compared byte for byte, so the search runs at the speed the files can be read.
#pragma once

#include "compare/PairMeasures.h"

#include <cstdint>
#include <functional>

class PairFiles;

enum class SearchDirection { Next, Previous };

struct SearchOutcome {
    enum Kind { Found, NoDifference, Cancelled } kind = NoDifference;
    int64_t frame = 0; // the differing frame, counted from 1 (Found only)
    SamplePosition at; // its first differing sample (Found only)
};

struct SearchCallbacks {
    // Called after each block with the frame reached and the frames to search in all.
    std::function<void(int64_t frame, int64_t total)> progress;
    // Asked before each block; true ends the search as Cancelled.
    std::function<bool()> cancelled;
};

// Searches the frames after `current` (Next) or before it (Previous), up to the shorter file's
// end. Frames a file no longer holds whole (it shrank meanwhile) are left out. Throws
// PairFileError when a read fails or a block cannot be had in memory.
SearchOutcome FindDifference(PairFiles& files, int64_t current, SearchDirection direction,
                             const SearchCallbacks& callbacks = {});

// Bytes read from each file in one block of the search.
inline constexpr uint64_t kSearchBlockBytes = uint64_t{8} << 20;
