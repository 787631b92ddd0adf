/*
 * Walks the frames beyond the current one block by block, reading the same span from both files
 * and handing it to DifferenceInBlock. There a cheap byte comparison passes over equal frames, and
 * FirstDifference settles whether a sample value really differs. The first hit ends the search,
 * and the callbacks are served between blocks.
 */
#include "compare/DifferenceSearch.h"

#include "compare/PairFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

SearchOutcome Outcome(SearchOutcome::Kind kind) {
    SearchOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

// The frames [first, first + count) of the block, both files read: the first that differs, looked
// at in the search's direction.
std::optional<SearchOutcome> DifferenceInBlock(const PairFiles& files, const uint8_t* a,
                                               const uint8_t* b, int64_t first, int64_t count,
                                               SearchDirection direction) {
    const auto frameBytes = static_cast<size_t>(files.Geometry().frameBytes);
    for (int64_t k = 0; k < count; ++k) {
        // Previous takes the block from its last frame down, so that the hit is the one nearest
        // the current frame.
        const int64_t i = direction == SearchDirection::Next ? k : count - 1 - k;
        if (std::memcmp(files.File(0).FrameIn(a, i), files.File(1).FrameIn(b, i), frameBytes) == 0)
            continue;
        // Bytes can differ where no value does: bits beside a word's value.
        if (auto at = FirstDifference(files.ViewIn(0, a, i), files.ViewIn(1, b, i)))
            return SearchOutcome{SearchOutcome::Found, first + i, *at};
    }
    return std::nullopt;
}

} // namespace

SearchOutcome FindDifference(PairFiles& files, int64_t current, SearchDirection direction,
                             const SearchCallbacks& callbacks) {
    const int64_t frames = files.CommonFrameCount();
    const bool next = direction == SearchDirection::Next;
    // The frames to search: [low, high], visited from low up (Next) or from high down.
    const int64_t low = next ? std::max<int64_t>(current + 1, 1) : 1;
    // For Previous, current - 1 may lie past the shorter file's end, so it is held to the common
    // count.
    const int64_t high = next ? frames : std::min(current - 1, frames);
    const int64_t total = std::max<int64_t>(high - low + 1, 0);
    const uint64_t record = std::max(files.File(0).RecordBytes(), files.File(1).RecordBytes());
    // A record larger than the block size divides to 0; a block still holds one frame.
    const int64_t perBlock = std::max<int64_t>(1, static_cast<int64_t>(kSearchBlockBytes / record));
    std::unique_ptr<uint8_t[]> a, b;
    if (total > 0) {
        // No later block is larger than the first, so these buffers serve the whole search.
        const int64_t blockFrames = std::min(perBlock, total);
        a = files.File(0).FrameBuffer(blockFrames);
        b = files.File(1).FrameBuffer(blockFrames);
    }
    if (next) files.AdviseSequential();

    int64_t searched = 0;
    while (searched < total) {
        if (callbacks.cancelled && callbacks.cancelled()) return Outcome(SearchOutcome::Cancelled);
        const int64_t count = std::min(perBlock, total - searched);
        // Previous from frame 11 with 4 frames a block reads 7 to 10, then 3 to 6, then 1 to 2.
        const int64_t first = next ? low + searched : high - searched - count + 1;
        const int64_t whole = std::min(files.ReadFrames(0, first, count, a.get()),
                                       files.ReadFrames(1, first, count, b.get()));
        if (auto found = DifferenceInBlock(files, a.get(), b.get(), first, whole, direction))
            return *found;
        searched += count;
        // Going backwards, a short read does not end the search, as lower frames may still be
        // whole.
        if (next && whole < count) break; // a file ended early: nothing lies beyond
        if (callbacks.progress)
            callbacks.progress(next ? low + searched - 1 : high - searched + 1, total);
    }
    // Asked once more, so that a cancel during the last block is not reported as NoDifference.
    if (callbacks.cancelled && callbacks.cancelled()) return Outcome(SearchOutcome::Cancelled);
    return Outcome(SearchOutcome::NoDifference);
}
