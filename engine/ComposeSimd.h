// The vector compositions and how one is chosen for this processor. They compute the colour tables
// from their formulas instead of looking them up, so they serve only conversions whose tables
// follow the formulas (TablesFollowFormulas); ComposeFrame hands any other to ComposeScalar.
#pragma once

#include "colour/BuiltinTables.h"
#include "colour/ColourConversion.h"
#include "engine/Compose.h"

#include <cstdint>
#include <span>

struct ComposeVariant {
    const char* name;
    void (*compose)(const ComposeInput&);
    bool (*supported)(); // whether this processor can run it
};

// Every composition built into the program, ComposeScalar first, then from slow to fast.
std::span<const ComposeVariant> ComposeVariants();

// The fastest variant this processor supports, chosen on the first call.
void (*FastestCompose())(const ComposeInput&);

#if defined(__x86_64__) || defined(__i386__)
void ComposeSsse3(const ComposeInput& in); // 16 pixels at a time
void ComposeAvx2(const ComposeInput& in);  // 32 pixels at a time
#endif
