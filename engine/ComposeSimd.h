// The vector compositions and how one is chosen for this processor. They compute the colour tables
// from their formulas instead of looking them up, so they serve only conversions whose tables
// follow the formulas (TablesFollowFormulas); ComposeFrame hands any other to ComposeScalar. The
// deep conversions have no tables: their formulas are all there is.
#pragma once

#include "colour/BuiltinTables.h"
#include "colour/ColourConversion.h"
#include "engine/Compose.h"
#include "engine/NativeCompose.h"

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

// The same for the native samples of deep frames: ComposeNativeScalar (engine/ComposeDeep.h)
// first, then from slow to fast.
struct NativeComposeVariant {
    const char* name;
    void (*compose)(const NativeComposeInput&);
    bool (*supported)();
};

std::span<const NativeComposeVariant> NativeComposeVariants();
void (*FastestNativeCompose())(const NativeComposeInput&);

#if defined(__x86_64__) || defined(__i386__)
void ComposeSsse3(const ComposeInput& in); // 16 pixels at a time
void ComposeAvx2(const ComposeInput& in);  // 32 pixels at a time
void ComposeNativeSsse3(const NativeComposeInput& in);
void ComposeNativeAvx2(const NativeComposeInput& in);
#endif
