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
std::optional<SearchOutcome> DifferenceInBlock(const uint8_t* a, const uint8_t* b, int64_t first,
                                               int64_t count, const FrameLayout& layout,
                                               SearchDirection direction) {
    const uint64_t fb = layout.frameBytes;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t i = direction == SearchDirection::Next ? k : count - 1 - k;
        const uint8_t* fa = a + static_cast<uint64_t>(i) * fb;
        const uint8_t* fbp = b + static_cast<uint64_t>(i) * fb;
        if (std::memcmp(fa, fbp, fb) == 0) continue;
        if (auto at = FirstDifference(layout.ViewOf(fa), layout.ViewOf(fbp)))
            return SearchOutcome{SearchOutcome::Found, first + i, *at};
    }
    return std::nullopt;
}

} // namespace

SearchOutcome FindDifference(PairFiles& files, const FrameLayout& layout, int64_t current,
                             SearchDirection direction, const SearchCallbacks& callbacks) {
    const int64_t frames = files.CommonFrameCount();
    const bool next = direction == SearchDirection::Next;
    // The frames to search: [low, high], visited from low up (Next) or from high down.
    const int64_t low = next ? std::max<int64_t>(current + 1, 1) : 1;
    const int64_t high = next ? frames : std::min(current - 1, frames);
    const int64_t total = std::max<int64_t>(high - low + 1, 0);
    const int64_t perBlock =
        std::max<int64_t>(1, static_cast<int64_t>(kSearchBlockBytes / layout.frameBytes));
    const uint64_t blockBytes =
        static_cast<uint64_t>(std::min(perBlock, std::max<int64_t>(total, 1))) * layout.frameBytes;
    std::unique_ptr<uint8_t[]> a, b;
    if (total > 0) {
        a.reset(new uint8_t[blockBytes]);
        b.reset(new uint8_t[blockBytes]);
    }
    if (next) files.AdviseSequential();

    int64_t searched = 0;
    while (searched < total) {
        if (callbacks.cancelled && callbacks.cancelled()) return Outcome(SearchOutcome::Cancelled);
        const int64_t count = std::min(perBlock, total - searched);
        const int64_t first = next ? low + searched : high - searched - count + 1;
        const int64_t whole = std::min(files.ReadFrames(0, first, count, a.get()),
                                       files.ReadFrames(1, first, count, b.get()));
        if (auto found = DifferenceInBlock(a.get(), b.get(), first, whole, layout, direction))
            return *found;
        searched += count;
        if (next && whole < count) break; // a file ended early: nothing lies beyond
        if (callbacks.progress)
            callbacks.progress(next ? low + searched - 1 : high - searched + 1, total);
    }
    if (callbacks.cancelled && callbacks.cancelled()) return Outcome(SearchOutcome::Cancelled);
    return Outcome(SearchOutcome::NoDifference);
}
