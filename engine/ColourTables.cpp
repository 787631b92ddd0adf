/*
 * Tabulates one coefficient over all 256 sample values.
 */
#include "engine/ColourTables.h"

void FillContributionTable(int32_t table[256], double coefficient) {
    // With 1.1398, sample 0 gives -145.89, stored as -145.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<int32_t>((i - 128) * coefficient);
}
