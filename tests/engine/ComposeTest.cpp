#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Mode { colour, lumaOnly, chromaOnly, nothing };

const char* NameOf(Mode m) {
    switch (m) {
    case Mode::colour:
        return "colour";
    case Mode::lumaOnly:
        return "luma only";
    case Mode::chromaOnly:
        return "chroma only";
    case Mode::nothing:
        return "nothing";
    }
    return "?";
}

void SetMode(CVidSeq& seq, Mode m) {
    SetShowModes(seq, m == Mode::colour || m == Mode::lumaOnly,
                 m == Mode::colour || m == Mode::chromaOnly);
}

struct Yuv {
    uint8_t y, u, v;
};

// A sequence state with a main frame, composed on demand.
class ComposeTest : public testing::Test {
protected:
    void Apply(int32_t w, int32_t h, bool b444, bool dual = false) {
        seq.m_pMainFrame = &mainFrame;
        ApplySize(seq, w, h, b444, dual);
    }
    uint8_t* Frame() { return seq.m_pFrame.get(); }
    uint8_t* Dual() { return seq.m_pDualFrame.get(); }

    // Every pixel of the left (or right) half of the bitmap.
    void ExpectHalf(bool right, Pixel expected) {
        const int32_t from = right ? seq.m_nWidth : 0;
        for (int32_t k = 0; k < seq.m_nHeight; ++k)
            for (int32_t x = from; x < from + seq.m_nWidth; ++x)
                ASSERT_EQ(PixelAt(seq, k, x), expected) << "row " << k << " column " << x;
    }

    CMainFrameState mainFrame;
    CVidSeq seq;
};

struct UniformCase {
    Mode mode;
    Yuv in;
    Pixel out;
};

// Uniform frames, so every pixel is the same. Chroma only ignores Y, luma only ignores U and V.
const UniformCase kUniform[] = {
    {Mode::colour, {128, 128, 128}, {128, 128, 128}},
    {Mode::colour, {77, 128, 128}, {77, 77, 77}},
    {Mode::colour, {255, 255, 255}, {255, 132, 255}}, // sums 512, 132, 399
    {Mode::colour, {0, 0, 128}, {0, 50, 0}},          // blue -259 limited to 0
    {Mode::colour, {255, 0, 0}, {0, 255, 110}},
    {Mode::chromaOnly, {0, 200, 60}, {255, 139, 51}},
    {Mode::chromaOnly, {255, 128, 128}, {128, 128, 128}},
    {Mode::lumaOnly, {37, 0, 255}, {37, 37, 37}},
    {Mode::nothing, {200, 10, 240}, {0, 0, 0}},
};

TEST_F(ComposeTest, UniformFramesInEveryMode) {
    for (const bool b444 : {false, true})
        for (const UniformCase& c : kUniform) {
            SCOPED_TRACE(testing::Message()
                         << NameOf(c.mode) << (b444 ? " 4:4:4" : " 4:2:0") << " Y " << int(c.in.y)
                         << " U " << int(c.in.u) << " V " << int(c.in.v));
            Apply(6, 4, b444);
            FillPlanes(seq, Frame(), c.in.y, c.in.u, c.in.v);
            SetMode(seq, c.mode);
            seq.Compose();
            ExpectHalf(false, c.out);
        }
}

// In nothing mode every byte is cleared, both halves and the row padding, and nothing is read.
TEST_F(ComposeTest, NothingModeClearsTheWholeDualDeltaBitmap) {
    Apply(5, 3, false, true);
    seq.m_bDelta = TRUE;
    FillPlanes(seq, Frame(), 200, 10, 240);
    FillPlanes(seq, Dual(), 10, 240, 10);
    std::memset(seq.m_pDisplayBits.get(), 0xEE, seq.m_bih.biSizeImage);
    SetMode(seq, Mode::nothing);
    seq.Compose();
    ASSERT_EQ(seq.m_bih.biSizeImage, 96u); // rows of 30 bytes padded to 32
    for (uint32_t i = 0; i < seq.m_bih.biSizeImage; ++i)
        ASSERT_EQ(seq.m_pDisplayBits[i], 0) << i;
}

TEST_F(ComposeTest, DualShowsTheSecondPictureOnTheRight) {
    struct Case {
        Mode mode;
        Yuv primary, dual;
        Pixel left, right;
    };
    const Case cases[] = {
        {Mode::colour, {255, 255, 128}, {255, 200, 128}, {255, 205, 255}, {255, 227, 255}},
        {Mode::lumaOnly, {255, 0, 0}, {100, 255, 255}, {255, 255, 255}, {100, 100, 100}},
        {Mode::chromaOnly, {0, 255, 128}, {90, 200, 128}, {255, 78, 128}, {255, 100, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.mode));
        Apply(6, 4, false, true);
        FillPlanes(seq, Frame(), c.primary.y, c.primary.u, c.primary.v);
        FillPlanes(seq, Dual(), c.dual.y, c.dual.u, c.dual.v);
        SetMode(seq, c.mode);
        seq.Compose();
        ExpectHalf(false, c.left);
        ExpectHalf(true, c.right);
    }
}

struct DeltaCase {
    Mode mode;
    Yuv primary, dual;
    int32_t scale;
    Pixel left, right;
};

// The difference is taken between the sums before limiting, scaled by the delta scale.
const DeltaCase kDelta[] = {
    {Mode::lumaOnly, {100, 0, 0}, {90, 0, 0}, 4, {100, 100, 100}, {168, 168, 168}},
    {Mode::lumaOnly, {90, 0, 0}, {100, 0, 0}, 4, {90, 90, 90}, {88, 88, 88}},
    {Mode::lumaOnly, {90, 0, 0}, {100, 0, 0}, 32, {90, 90, 90}, {0, 0, 0}},
    {Mode::lumaOnly, {255, 0, 0}, {0, 0, 0}, 1, {255, 255, 255}, {255, 255, 255}},
    {Mode::colour, {255, 255, 128}, {255, 200, 128}, 1, {255, 205, 255}, {239, 106, 128}},
    {Mode::chromaOnly, {200, 140, 120}, {10, 128, 128}, 2, {152, 128, 119}, {176, 128, 110}},
    // Scales far beyond 128 (shifts of 22 and more) still limit cleanly.
    {Mode::lumaOnly, {101, 0, 0}, {100, 0, 0}, INT32_MAX, {101, 101, 101}, {255, 255, 255}},
    {Mode::lumaOnly, {99, 0, 0}, {100, 0, 0}, 1 << 30, {99, 99, 99}, {0, 0, 0}},
    {Mode::colour, {50, 60, 70}, {50, 60, 70}, 1 << 22, {0, 110, 0}, {128, 128, 128}},
};

TEST_F(ComposeTest, DeltaPixels) {
    for (const bool b444 : {false, true})
        for (const DeltaCase& c : kDelta) {
            SCOPED_TRACE(testing::Message()
                         << NameOf(c.mode) << (b444 ? " 4:4:4" : " 4:2:0") << " scale " << c.scale
                         << " Yp " << int(c.primary.y) << " Yd " << int(c.dual.y));
            Apply(6, 4, b444, true);
            seq.m_bDelta = TRUE;
            mainFrame.SetDeltaScale(c.scale);
            FillPlanes(seq, Frame(), c.primary.y, c.primary.u, c.primary.v);
            FillPlanes(seq, Dual(), c.dual.y, c.dual.u, c.dual.v);
            SetMode(seq, c.mode);
            seq.Compose();
            ExpectHalf(false, c.left);
            ExpectHalf(true, c.right);
        }
}

TEST_F(ComposeTest, IdenticalFramesGiveMidGreyInDelta) {
    for (const bool b444 : {false, true})
        for (const Mode mode : {Mode::colour, Mode::lumaOnly, Mode::chromaOnly}) {
            SCOPED_TRACE(testing::Message() << NameOf(mode) << (b444 ? " 4:4:4" : " 4:2:0"));
            Apply(7, 5, b444, true);
            seq.m_bDelta = TRUE;
            mainFrame.SetDeltaScale(128);
            FillNoise(Frame(), seq.m_nFrameBytes, 7);
            std::memcpy(Dual(), Frame(), size_t(seq.m_nFrameBytes));
            SetMode(seq, mode);
            seq.Compose();
            ExpectHalf(true, {128, 128, 128});
        }
}

TEST_F(ComposeTest, DeltaWithoutDualShowsThePrimaryOnly) {
    Apply(7, 5, false, false);
    FillNoise(Frame(), seq.m_nFrameBytes, 3);
    seq.Compose();
    const std::vector<uint8_t> plain(seq.m_pDisplayBits.get(),
                                     seq.m_pDisplayBits.get() + seq.m_bih.biSizeImage);
    seq.m_bDelta = TRUE;
    mainFrame.SetDeltaScale(8);
    std::memset(seq.m_pDisplayBits.get(), 0, seq.m_bih.biSizeImage);
    seq.Compose();
    EXPECT_EQ(seq.m_bih.biWidth, 7);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), seq.m_pDisplayBits.get()));
}

// Bitmap row k shows picture row H - 1 - k: the first Y row of the file lands in the last
// bitmap row in memory, the top row on the screen. 4:4:4 chroma rows follow the same order.
TEST_F(ComposeTest, BitmapRowsRunBottomUp) {
    for (const bool b444 : {false, true}) {
        SCOPED_TRACE(b444 ? "4:4:4" : "4:2:0");
        Apply(3, 5, b444);
        for (int32_t r = 0; r < 5; ++r)
            std::memset(Frame() + 3 * r, 10 * (r + 1), 3);
        SetMode(seq, Mode::lumaOnly);
        seq.Compose();
        for (int32_t k = 0; k < 5; ++k)
            for (int32_t x = 0; x < 3; ++x) {
                const int grey = 10 * (5 - k);
                EXPECT_EQ(PixelAt(seq, k, x), (Pixel{grey, grey, grey})) << k << " " << x;
            }
    }
    Apply(3, 5, true);
    std::memset(VPlane(seq, Frame()), 128, 15);
    for (int32_t r = 0; r < 5; ++r)
        std::memset(UPlane(seq, Frame()) + 3 * r, 128 + 10 * r, 3);
    SetMode(seq, Mode::chromaOnly);
    seq.Compose();
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(PixelAt(seq, k, 1).b, 128 + seq.m_tabUtoB[128 + 10 * (4 - k)]) << k;
}

// 4:2:0 at 4 x 4: which chroma sample (index into the plane) every pixel uses.
TEST_F(ComposeTest, ChromaSharingAt4x4) {
    const int kSample[4][4] = {{2, 2, 3, 3}, {2, 2, 3, 3}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    const uint8_t u[4] = {100, 140, 180, 220};
    const uint8_t v[4] = {60, 90, 160, 250};
    Apply(4, 4, false);
    std::memcpy(UPlane(seq, Frame()), u, 4);
    std::memcpy(VPlane(seq, Frame()), v, 4);
    SetMode(seq, Mode::chromaOnly);
    seq.Compose();
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t x = 0; x < 4; ++x) {
            const int s = kSample[k][x];
            const Pixel p = PixelAt(seq, k, x);
            EXPECT_EQ(p.b, std::clamp(128 + seq.m_tabUtoB[u[s]], 0, 255)) << k << " " << x;
            EXPECT_EQ(p.r, std::clamp(128 + seq.m_tabVtoR[v[s]], 0, 255)) << k << " " << x;
        }
}

// Chroma-only blue of a U sample.
int BlueOf(const CVidSeq& seq, uint8_t u) {
    return std::clamp(128 + seq.m_tabUtoB[u], 0, 255);
}

// 7 x 4 in 4:2:0 has chroma rows of 4 samples: the rightmost column has a sample of its own.
TEST_F(ComposeTest, OddWidthRightmostColumnHasItsOwnChromaSample) {
    const int kIndex[2][7] = {{4, 4, 5, 5, 6, 6, 7}, {0, 0, 1, 1, 2, 2, 3}};
    Apply(7, 4, false);
    ASSERT_EQ(seq.m_nChromaBytes, 8);
    ASSERT_EQ(seq.m_nChromaStride, 4);
    ASSERT_EQ(seq.m_nFrameBytes, 28 + 16);
    for (int i = 0; i < 8; ++i)
        UPlane(seq, Frame())[i] = uint8_t(100 + 10 * i);
    std::memset(VPlane(seq, Frame()), 128, 8);
    SetMode(seq, Mode::chromaOnly);
    seq.Compose();
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(PixelAt(seq, k, x).b, BlueOf(seq, uint8_t(100 + 10 * kIndex[k / 2][x])))
                << k << " " << x;
}

// 1 x 3 in 4:2:0: one chroma sample a row, two rows. The bottom picture row has the second one
// to itself; the two rows above share the first.
TEST_F(ComposeTest, WidthOneOddHeightTakesTheChromaOfItsRow) {
    Apply(1, 3, false);
    ASSERT_EQ(seq.m_nFrameBytes, 3 + 2 * 2);
    std::memset(Frame(), 77, 3);
    UPlane(seq, Frame())[0] = 60;
    UPlane(seq, Frame())[1] = 200;
    std::memset(VPlane(seq, Frame()), 128, 2);
    SetMode(seq, Mode::chromaOnly);
    seq.Compose();
    EXPECT_EQ(PixelAt(seq, 0, 0).b, BlueOf(seq, 200));
    EXPECT_EQ(PixelAt(seq, 1, 0).b, BlueOf(seq, 60));
    EXPECT_EQ(PixelAt(seq, 2, 0).b, BlueOf(seq, 60));
}

// 176 x 145 in 4:2:0: chroma planes of 73 rows. The bottom picture row alone has a chroma row of
// its own, the last of the plane; the rows above pair up, the top row with the one below it.
TEST_F(ComposeTest, OddHeightBottomRowHasAChromaRowOfItsOwn) {
    Apply(176, 145, false);
    ASSERT_EQ(seq.m_nChromaBytes, 88 * 73);
    FillNoise(Frame(), seq.m_nFrameBytes, 11);
    SetMode(seq, Mode::chromaOnly);
    seq.Compose();
    const uint8_t* f = Frame();
    const int32_t luma = seq.m_nLumaBytes;
    const int32_t last = luma + 88 * 72, aboveLast = luma + 88 * 71; // U; V lies a plane further
    for (int32_t x = 0; x < 176; ++x) {
        for (const auto& [k, start] :
             {std::pair{0, last}, std::pair{1, aboveLast}, std::pair{2, aboveLast},
              std::pair{143, luma}, std::pair{144, luma}}) {
            const uint8_t u = f[start + x / 2];
            const uint8_t v = f[start + seq.m_nChromaBytes + x / 2];
            const Pixel expected{std::clamp(128 + seq.m_tabUtoB[u], 0, 255),
                                 std::clamp(128 + seq.m_tabUtoG[u] + seq.m_tabVtoG[v], 0, 255),
                                 std::clamp(128 + seq.m_tabVtoR[v], 0, 255)};
            ASSERT_EQ(PixelAt(seq, k, x), expected) << "row " << k << " column " << x;
        }
    }
}

// Compose draws nothing unless the buffers were set up for the geometry in force.
TEST_F(ComposeTest, RefusesAGeometryTheBuffersWereNotSetUpFor) {
    struct Case {
        const char* what;
        void (*change)(CVidSeq&);
    };
    const Case cases[] = {
        {"display set up without a geometry",
         [](CVidSeq& s) {
             s.m_nLumaBytes = s.m_nChromaBytes = s.m_nLumaStride = s.m_nChromaStride = 0;
             s.SetupDisplay();
         }},
        {"same pixel count, other strides",
         [](CVidSeq& s) {
             s.m_nWidth = 2;
             s.m_nHeight = 8;
             s.SetupDisplay();
         }},
        {"4:4:4 switched without a new geometry", [](CVidSeq& s) { s.m_b444 = TRUE; }},
        {"4:4:4 switched and only the display set up",
         [](CVidSeq& s) {
             s.m_b444 = TRUE;
             s.SetupDisplay();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(8, 2, false);
        c.change(seq);
        FillNoise(Frame(), seq.m_nFrameBytes, 5);
        const std::vector<uint8_t> before(seq.m_pDisplayBits.get(),
                                          seq.m_pDisplayBits.get() + seq.m_bih.biSizeImage);
        seq.Compose();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), seq.m_pDisplayBits.get()));
    }
}

} // namespace
