// The colour conversions the viewer offers: the built-in tables, and the matrices of BT.601,
// BT.709 and BT.2020 in limited or full range. Each has a name for the settings and the command
// line and a text for the menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class ColourChoice : uint8_t {
    Builtin,
    Bt601Limited,
    Bt601Full,
    Bt709Limited,
    Bt709Full,
    Bt2020Limited,
    Bt2020Full,
};

inline constexpr size_t kColourChoiceCount = 7;

// The luma weights of a matrix; the other coefficients follow from them.
struct LumaWeights {
    double kr, kb;
};

inline constexpr LumaWeights kBt601{0.299, 0.114};
inline constexpr LumaWeights kBt709{0.2126, 0.0722};
inline constexpr LumaWeights kBt2020{0.2627, 0.0593};

// A standard conversion: a matrix and a range.
struct ColourStandard {
    LumaWeights weights;
    bool fullRange;
};

struct ColourChoiceInfo {
    ColourChoice choice;
    const char* name;                       // the setting's value and the command line's word
    const char* menuText;                   // the item of the Colour menu
    std::optional<ColourStandard> standard; // none for the built-in tables
};

// Every choice, in menu order, Built-in first.
std::span<const ColourChoiceInfo> ColourChoices();

const ColourChoiceInfo& InfoOf(ColourChoice choice);

// The choice of that name (exactly as written), or none.
std::optional<ColourChoice> ColourChoiceNamed(std::string_view name);

// The names, in menu order, separated by ", ".
std::string ColourChoiceNames();

// The choice with the same matrix in the given range; the built-in tables have no range and stay.
ColourChoice WithRange(ColourChoice choice, bool fullRange);
