/*
 * Answers lookups by value, name or range from one constant table, so a row added there also
 * reaches the list of names. The first row is the fallback and the only one without a standard.
 */
#include "colour/ColourChoice.h"

namespace {

constexpr ColourChoiceInfo kChoices[] = {
    {ColourChoice::Builtin, "builtin", "Built-in", std::nullopt},
    {ColourChoice::Bt601Limited, "bt601", "BT.601 limited", ColourStandard{kBt601, false}},
    {ColourChoice::Bt601Full, "bt601-full", "BT.601 full", ColourStandard{kBt601, true}},
    {ColourChoice::Bt709Limited, "bt709", "BT.709 limited", ColourStandard{kBt709, false}},
    {ColourChoice::Bt709Full, "bt709-full", "BT.709 full", ColourStandard{kBt709, true}},
    {ColourChoice::Bt2020Limited, "bt2020", "BT.2020 limited", ColourStandard{kBt2020, false}},
    {ColourChoice::Bt2020Full, "bt2020-full", "BT.2020 full", ColourStandard{kBt2020, true}},
};

} // namespace

std::span<const ColourChoiceInfo> ColourChoices() {
    return kChoices;
}

const ColourChoiceInfo& InfoOf(ColourChoice choice) {
    for (const ColourChoiceInfo& info : kChoices)
        if (info.choice == choice) return info;
    // A value without a row gets the built-in entry, so the reference stays valid.
    return kChoices[0];
}

std::optional<ColourChoice> ColourChoiceNamed(std::string_view name) {
    // The match is exact and case-sensitive: "BT709" finds nothing.
    for (const ColourChoiceInfo& info : kChoices)
        if (name == info.name) return info.choice;
    return std::nullopt;
}

std::string ColourChoiceNames() {
    std::string names;
    for (const ColourChoiceInfo& info : kChoices) {
        if (!names.empty()) names += ", ";
        names += info.name;
    }
    return names;
}

ColourChoice WithRange(ColourChoice choice, bool fullRange) {
    const ColourChoiceInfo& info = InfoOf(choice);
    if (!info.standard) return choice;
    // Rows pair up by kr alone, compared exactly, so sets of weights must differ in kr. With
    // fullRange true, bt709 gives bt709-full.
    for (const ColourChoiceInfo& other : kChoices)
        if (other.standard && other.standard->fullRange == fullRange &&
            other.standard->weights.kr == info.standard->weights.kr)
            return other.choice;
    return choice;
}
