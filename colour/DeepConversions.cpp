#include "colour/DeepConversions.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr int32_t kLowestDepth = 9, kDeepest = 16;
constexpr size_t kDepths = size_t(kDeepest - kLowestDepth + 1);

// Written once per slot under the lock, read by any thread without it.
struct Registry {
    std::mutex lock;
    std::array<std::unique_ptr<const DeepConversion>, kColourChoiceCount * kDepths> owned;
    std::array<std::atomic<const ColourConversion*>, kColourChoiceCount * kDepths> published{};
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

bool IsDeep(int32_t depth) {
    return depth >= kLowestDepth && depth <= kDeepest;
}

size_t SlotOf(ColourChoice choice, int32_t depth) {
    return size_t(choice) * kDepths + size_t(depth - kLowestDepth);
}

} // namespace

bool PrepareDeepConversions(int32_t depth) {
    if (!IsDeep(depth)) return true;
    Registry& r = TheRegistry();
    const std::scoped_lock hold(r.lock);
    for (const ColourChoiceInfo& info : ColourChoices()) {
        if (!info.standard) continue;
        const size_t slot = SlotOf(info.choice, depth);
        if (r.owned[slot]) continue;
        try {
            r.owned[slot] = std::make_unique<const DeepConversion>(*info.standard, depth);
        } catch (const std::bad_alloc&) {
            return false;
        }
        r.published[slot].store(&r.owned[slot]->conversion(), std::memory_order_release);
    }
    return true;
}

const ColourConversion* PreparedDeepConversion(ColourChoice choice, int32_t depth) {
    if (!IsDeep(depth) || size_t(choice) >= kColourChoiceCount) return nullptr;
    return TheRegistry().published[SlotOf(choice, depth)].load(std::memory_order_acquire);
}
