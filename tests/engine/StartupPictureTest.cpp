#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct StartupCase {
    int32_t w, h;
    bool dual;
    int32_t x, k; // column, bitmap row (0 is the bottom row)
    int blue;
};

// The blue gradient rises to the right and upwards; in dual viewing it spans both halves as one.
const StartupCase kStartup[] = {
    {352, 288, false, 0, 0, 70},
    {352, 288, false, 351, 0, 144},
    {352, 288, false, 0, 287, 144},
    {352, 288, false, 351, 287, 219},
    {352, 288, false, 176, 144, 145},
    {150, 1, false, 110, 0, 124}, // 110 / 150 * -75.0 is -54.99999999999999
    {150, 1, false, 111, 0, 125},
    {176, 144, true, 0, 0, 70},
    {176, 144, true, 351, 0, 144},
    {176, 144, true, 176, 72, 145},
    {176, 144, true, 351, 143, 219},
};

TEST(StartupPicture, GradientValues) {
    for (const StartupCase& c : kStartup) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.dual ? " dual" : "")
                                        << " column " << c.x << " row " << c.k);
        CVidSeq seq;
        ApplySize(seq, c.w, c.h, false, c.dual);
        EXPECT_EQ(PixelAt(seq, c.k, c.x), (Pixel{c.blue, 0, 0}));
    }
}

// The start-up picture is drawn by SetupDisplay alone, before any geometry has been applied.
TEST(StartupPicture, DrawnBySetupDisplayWithoutApplyGeometry) {
    CVidSeq seq;
    seq.m_nWidth = 352;
    seq.m_nHeight = 288;
    seq.SetupDisplay();
    EXPECT_EQ(PixelAt(seq, 0, 0), (Pixel{70, 0, 0}));
    EXPECT_EQ(PixelAt(seq, 287, 351), (Pixel{219, 0, 0}));
}

} // namespace
