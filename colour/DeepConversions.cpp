/*
 * Answers a choice and a depth with a pointer into one flat table, which the first valid request
 * fills through FormulasOf and which then stays in place until exit.
 */
#include "colour/DeepConversions.h"

#include <array>
#include <cstddef>

namespace {

constexpr int32_t kLowestDepth = 9, kDeepest = 16;
constexpr size_t kDepths = size_t(kDeepest - kLowestDepth + 1);

bool IsDeep(int32_t depth) {
    return depth >= kLowestDepth && depth <= kDeepest;
}

size_t SlotOf(ColourChoice choice, int32_t depth) {
    // Eight depths to a choice: Bt601Limited (1) at 10 bits takes slot 1 * 8 + 1 = 9.
    return size_t(choice) * kDepths + size_t(depth - kLowestDepth);
}

// Every conversion, filled once; the slots of Built-in stay unused.
struct Conversions {
    std::array<ColourConversion, kColourChoiceCount * kDepths> slots{};
    Conversions() {
        for (const ColourChoiceInfo& info : ColourChoices())
            if (info.standard)
                for (int32_t depth = kLowestDepth; depth <= kDeepest; ++depth)
                    slots[SlotOf(info.choice, depth)] = FormulasOf(*info.standard, depth);
    }
};

} // namespace

const ColourConversion* DeepConversionOf(ColourChoice choice, int32_t depth) {
    // Both checks come before InfoOf and SlotOf, so neither is given a value outside its span.
    if (!IsDeep(depth) || size_t(choice) >= kColourChoiceCount) return nullptr;
    if (!InfoOf(choice).standard) return nullptr;
    static const Conversions conversions;
    return &conversions.slots[SlotOf(choice, depth)];
}
