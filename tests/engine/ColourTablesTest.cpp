/*
 * Checks the four chroma contribution tables that a newly constructed CVidSeq holds, first against
 * fixed entries and then for symmetry.
 */
#include "engine/VidSeq.h"

#include <gtest/gtest.h>

namespace {

struct TableRow {
    int i, vToR, uToG, vToG, uToB;
};

// Truncation toward zero, not rounding and not floor, decides every entry.
TEST(ColourTables, TellingRows) {
    // The rows next to 128 expose the rounding: both green tables hold 0 at 127 and at 129, where
    // floor would give -1 on one side.
    const TableRow rows[] = {
        {0, -145, 50, 74, -259},   {1, -144, 50, 73, -257},   {16, -127, 44, 65, -227},
        {64, -72, 25, 37, -129},   {127, -1, 0, 0, -2},       {128, 0, 0, 0, 0},
        {129, 1, 0, 0, 2},         {192, 72, -25, -37, 129},  {240, 127, -44, -65, 227},
        {254, 143, -50, -73, 255}, {255, 144, -50, -73, 257},
    };
    CVidSeq seq;
    for (const TableRow& r : rows) {
        SCOPED_TRACE(r.i);
        EXPECT_EQ(seq.m_tabVtoR[r.i], r.vToR);
        EXPECT_EQ(seq.m_tabUtoG[r.i], r.uToG);
        EXPECT_EQ(seq.m_tabVtoG[r.i], r.vToG);
        EXPECT_EQ(seq.m_tabUtoB[r.i], r.uToB);
    }
}

// Index 0 is left out because its mirror image would be 256, past the table's end.
TEST(ColourTables, AntisymmetricAbout128) {
    CVidSeq seq;
    for (int k = 1; k <= 127; ++k) {
        EXPECT_EQ(seq.m_tabVtoR[128 + k], -seq.m_tabVtoR[128 - k]) << k;
        EXPECT_EQ(seq.m_tabUtoG[128 + k], -seq.m_tabUtoG[128 - k]) << k;
        EXPECT_EQ(seq.m_tabVtoG[128 + k], -seq.m_tabVtoG[128 - k]) << k;
        EXPECT_EQ(seq.m_tabUtoB[128 + k], -seq.m_tabUtoB[128 - k]) << k;
    }
}

} // namespace
