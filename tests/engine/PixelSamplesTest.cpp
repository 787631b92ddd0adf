// The samples a picture pixel shows, and one plane alone as a grey picture, on crafted frames.
#include "engine/PixelSamples.h"
#include "engine/ComposePlane.h"
#include "formats/PixelLayout.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Size {
    int32_t w, h;
    bool b444;
};

// Gives each test its own sequence tied to its own frame state, so a delta scale set on m_state is
// the one m_seq composes with.
class PixelSamples : public testing::Test {
protected:
    void SetUp() override { m_seq.m_pMainFrame = &m_state; }
    CVidSeq m_seq;
    CMainFrameState m_state;
};

// A row's samples read at once are each pixel's read alone, from any pixel on, to the row's end
// or just the one.
void ExpectRowsReadAsPixels(const CVidSeq& seq, const FrameSamples& frame) {
    // The layout describes the sequence's present size, so it has to be taken after the size is
    // applied and again whenever that changes.
    const ShownPlanes layout = ShownPlanesOf(seq);
    std::vector<YuvSample> row(size_t(seq.m_nWidth));
    for (int32_t y = 0; y < seq.m_nHeight; ++y)
        for (int32_t x0 = 0; x0 < seq.m_nWidth; ++x0)
            for (const int32_t count : {1, seq.m_nWidth - x0}) {
                // The output starts at row[0] whatever x0 is, so entry i belongs to pixel x0 + i.
                // Starting at every x0 includes the odd columns, where a run begins on the second
                // pixel of a shared chroma sample.
                FileSamplesOfRow(layout, frame, x0, count, y, row.data());
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(row[size_t(i)], FileSampleAt(layout, frame, x0 + i, y))
                        << "pixel " << x0 + i << ", " << y << " from " << x0;
            }
}

// Sample i of every plane holds a value of its own, so a wrong place shows.
void FillCounting(const CVidSeq& seq, uint8_t* frame, int salt) {
    // The cast wraps at 256, and because 7 is odd the first 256 bytes are all different. The
    // frames filled here are at most 32 bytes long, so no two of their samples are equal.
    for (int32_t i = 0; i < seq.m_nFrameBytes; ++i)
        frame[i] = static_cast<uint8_t>(i * 7 + salt);
}

TEST_F(PixelSamples, KnownPlacesIn420And444) {
    // Y takes bytes 0 to 15, U 16 to 19 and V 20 to 23. Pixel (3, 1) is therefore Y byte 1 * 4 + 3
    // = 7, with chroma column 3 / 2 = 1 of chroma row 1 / 2 = 0.
    ApplySize(m_seq, 4, 4, false);
    FillCounting(m_seq, m_seq.m_pFrame.get(), 0);
    const ShownPlanes layout = ShownPlanesOf(m_seq);
    const uint8_t* f = m_seq.m_pFrame.get();
    // Y row-major; U and V rows of two samples shared by two rows and two columns.
    EXPECT_EQ(SampleAt(layout, f, 3, 1), (YuvSample{f[7], f[16 + 1], f[20 + 1]}));
    EXPECT_EQ(SampleAt(layout, f, 0, 2), (YuvSample{f[8], f[16 + 2], f[20 + 2]}));
    EXPECT_EQ(SampleAt(layout, f, 2, 3), (YuvSample{f[14], f[16 + 3], f[20 + 3]}));

    // In 4:4:4 each plane has 3 * 2 = 6 samples, so U starts at 6 and V at 12, and pixel (2, 1)
    // has index 1 * 3 + 2 = 5 in all three. Pointer and layout are fetched anew because the
    // earlier ones belong to the 4 x 4 frame.
    ApplySize(m_seq, 3, 2, true);
    FillCounting(m_seq, m_seq.m_pFrame.get(), 0);
    const uint8_t* g = m_seq.m_pFrame.get();
    EXPECT_EQ(SampleAt(ShownPlanesOf(m_seq), g, 2, 1), (YuvSample{g[5], g[6 + 5], g[12 + 5]}));
}

TEST_F(PixelSamples, OddSizesHaveRoundedUpChromaPlanes) {
    ApplySize(m_seq, 5, 4, false);
    FillCounting(m_seq, m_seq.m_pFrame.get(), 3);
    const uint8_t* f = m_seq.m_pFrame.get();
    // Chroma planes of 3 x 2 samples: column 4 has sample 2 to itself; picture rows 2 and 3 take
    // chroma row 1.
    const int u = m_seq.m_nLumaBytes, v = u + m_seq.m_nChromaBytes;
    ASSERT_EQ(m_seq.m_nChromaBytes, 6);
    // Y is 3 * 5 + 4 = 19. Chroma column 4 / 2 = 2 of row 3 / 2 = 1 is sample 1 * 3 + 2 = 5; a
    // chroma width rounded down to 2 would give 4 instead.
    EXPECT_EQ(SampleAt(ShownPlanesOf(m_seq), f, 4, 3), (YuvSample{f[19], f[u + 5], f[v + 5]}));
    EXPECT_EQ(SampleAt(ShownPlanesOf(m_seq), f, 2, 2), (YuvSample{f[12], f[u + 4], f[v + 4]}));
    EXPECT_EQ(SampleAt(ShownPlanesOf(m_seq), f, 1, 2), (YuvSample{f[11], f[u + 3], f[v + 3]}));
    EXPECT_EQ(SampleAt(ShownPlanesOf(m_seq), f, 4, 0), (YuvSample{f[4], f[u + 2], f[v + 2]}));
    // Width 1: one chroma sample a row.
    ApplySize(m_seq, 1, 4, false);
    FillCounting(m_seq, m_seq.m_pFrame.get(), 3);
    const uint8_t* g = m_seq.m_pFrame.get();
    // Four Y bytes are followed by two U and two V bytes, so U starts at 4 and V at 6; picture row
    // 3 uses chroma row 1.
    EXPECT_EQ(SampleAt(ShownPlanesOf(m_seq), g, 0, 3), (YuvSample{g[3], g[4 + 1], g[6 + 1]}));
}

// The samples read for each pixel are the ones the composition turned into it: the colour the
// bitmap holds is the colour formula of the samples read, at every pixel and size.
TEST_F(PixelSamples, AreTheSamplesTheCompositionShows) {
    const Size sizes[] = {{16, 8, false}, {7, 5, false}, {33, 17, false},
                          {1, 3, false},  {7, 5, true},  {176, 145, false}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << (size.b444 ? " 4:4:4" : ""));
        ApplySize(m_seq, size.w, size.h, size.b444);
        FillNoise(m_seq.m_pFrame.get(), m_seq.m_nFrameBytes, uint32_t(size.w * 31 + size.h));
        // Composition has to follow the fill, since the bitmap checked below is built from the
        // frame's contents at this moment.
        m_seq.Compose();
        const ShownPlanes layout = ShownPlanesOf(m_seq);
        for (int32_t y = 0; y < size.h; ++y) {
            for (int32_t x = 0; x < size.w; ++x) {
                YuvSample s;
                ASSERT_TRUE(ReadDisplayedSample(m_seq, false, x, y, &s));
                EXPECT_EQ(s, SampleAt(layout, m_seq.m_pFrame.get(), x, y));
                const auto limited = [](int v) { return std::clamp(v, 0, 255); };
                // Pixel lists blue, green, red: U alone shifts blue, V alone shifts red, and green
                // takes a share from both. Each sum is limited to 0 to 255 only after the tables'
                // values have been added to Y.
                const Pixel expected{limited(s.y + m_seq.m_tabUtoB[s.u]),
                                     limited(s.y + m_seq.m_tabUtoG[s.u] + m_seq.m_tabVtoG[s.v]),
                                     limited(s.y + m_seq.m_tabVtoR[s.v])};
                // The bitmap is stored bottom row first, so picture row y is bitmap row h - 1 - y;
                // in a picture 8 rows high, row 0 is found at 7.
                ASSERT_EQ(PixelAt(m_seq, size.h - 1 - y, x), expected) << x << ", " << y;
            }
        }
        ExpectRowsReadAsPixels(m_seq, m_seq.PrimarySamples());
    }
}

// In an 8 x 6 picture the last valid pixel is (7, 5), so x = 8 and y = -1 fall just outside. The
// right-hand read at (0, 0) fails only until the size is applied again with dual viewing on.
TEST_F(PixelSamples, NothingIsReadOutsideThePictureOrWithoutARightHandFrame) {
    ApplySize(m_seq, 8, 6, false);
    YuvSample s;
    EXPECT_FALSE(ReadDisplayedSample(m_seq, false, 8, 0, &s));
    EXPECT_FALSE(ReadDisplayedSample(m_seq, false, 0, -1, &s));
    EXPECT_FALSE(ReadDisplayedSample(m_seq, true, 0, 0, &s));
    EXPECT_TRUE(ReadDisplayedSample(m_seq, false, 7, 5, &s));
    ApplySize(m_seq, 8, 6, false, true);
    EXPECT_TRUE(ReadDisplayedSample(m_seq, true, 7, 5, &s));
}

TEST_F(PixelSamples, PlaneViewShowsOnePlaneAloneInGreyAndItsDelta) {
    const Size sizes[] = {{4, 4, false}, {7, 5, false}, {5, 3, true}};
    for (const Size& size : sizes) {
        ApplySize(m_seq, size.w, size.h, size.b444, true);
        FillNoise(m_seq.m_pFrame.get(), m_seq.m_nFrameBytes, 1);
        // Different seeds for the two frames make a half drawn from the wrong one show up.
        FillNoise(m_seq.m_pDualFrame.get(), m_seq.m_nFrameBytes, 2);
        const ShownPlanes layout = ShownPlanesOf(m_seq);
        for (const bool delta : {false, true}) {
            for (int32_t plane = 1; plane <= 3; ++plane) {
                SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " plane " << plane
                                                << (delta ? " delta" : ""));
                // Planes count from 1: 1 is Y, 2 is U and 3 is V, while 0 means the usual colour
                // picture.
                m_seq.m_nPlane = plane;
                m_seq.m_bDelta = delta ? TRUE : FALSE;
                m_state.SetDeltaScale(4);
                m_seq.Compose();
                const auto pick = [plane](const YuvSample& s) {
                    return plane == 1 ? s.y : plane == 2 ? s.u : s.v;
                };
                for (int32_t y = 0; y < size.h; ++y) {
                    for (int32_t x = 0; x < size.w; ++x) {
                        const int p = pick(SampleAt(layout, m_seq.m_pFrame.get(), x, y));
                        const int d = pick(SampleAt(layout, m_seq.m_pDualFrame.get(), x, y));
                        const int k = size.h - 1 - y;
                        // The left half shows the primary's plane whether or not delta is on;
                        // delta changes the right half alone.
                        ASSERT_EQ(PixelAt(m_seq, k, x), (Pixel{p, p, p}));
                        // Equal samples give the mid grey 128. With scale 4, p = 100 and d = 90
                        // give 10 * 4 + 128 = 168, while a difference of 32 reaches 256 and is
                        // held at 255.
                        const int right = delta ? std::clamp((p - d) * 4 + 128, 0, 255) : d;
                        // The right-hand picture starts at column size.w, directly beside the left
                        // one with no gap.
                        ASSERT_EQ(PixelAt(m_seq, k, size.w + x), (Pixel{right, right, right}));
                    }
                }
            }
        }
    }
}

TEST_F(PixelSamples, PlaneUOf420IsRepeatedOverTwoByTwoPixels) {
    ApplySize(m_seq, 4, 2, false);
    FillPlanes(m_seq, m_seq.m_pFrame.get(), 10, 0, 0);
    // A 4 x 2 picture has just two U samples in one row, so u[0] covers columns 0 and 1 and u[1]
    // columns 2 and 3, in both picture rows.
    uint8_t* u = UPlane(m_seq, m_seq.m_pFrame.get());
    u[0] = 50;
    u[1] = 200;
    m_seq.m_nPlane = 2;
    m_seq.Compose();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(PixelAt(m_seq, k, 0), (Pixel{50, 50, 50}));
        EXPECT_EQ(PixelAt(m_seq, k, 1), (Pixel{50, 50, 50}));
        EXPECT_EQ(PixelAt(m_seq, k, 2), (Pixel{200, 200, 200}));
        EXPECT_EQ(PixelAt(m_seq, k, 3), (Pixel{200, 200, 200}));
    }
    // Back to all planes: the colour picture as ever.
    m_seq.m_nPlane = 0;
    // Changing m_nPlane does not by itself redraw the bitmap here; the new choice shows after the
    // next Compose.
    m_seq.Compose();
    EXPECT_NE(PixelAt(m_seq, 0, 0), (Pixel{50, 50, 50}));
}

} // namespace

namespace {

// Native samples of a deep layout: value i of plane p is (p * 300 + i * 37) % 1024, written as
// little-endian words.
struct DeepClip {
    // The salt is added to every third value only, so clips with salts 0 and 5 differ at indices
    // 0, 3, 6 and so on, and a read from the wrong file is noticed there.
    DeepClip(const char* layoutName, int32_t w, int32_t h, int32_t chromaW, int32_t chromaH,
             int salt)
        : width(w), chromaWidth(chromaW) {
        for (int p = 0; p < 3; ++p) {
            const int32_t count = p ? chromaW * chromaH : w * h;
            planes[p].resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                planes[p][size_t(i)] =
                    uint16_t((p * 300 + i * 37 + (i % 3 == 0 ? salt : 0)) % 1024);
            for (uint16_t v : planes[p]) {
                // Planes are appended in the order Y, U, V, so bytes forms one whole frame. Value
                // 1 of plane 1 with salt 0 is 300 + 37 = 337, or 0x151, and is written as 0x51,
                // 0x01.
                bytes.push_back(uint8_t(v & 0xFF));
                bytes.push_back(uint8_t(v >> 8));
            }
        }
        layout = *LayoutFromName(layoutName);
    }
    // The caller passes the chroma position separately, so the expected value does not depend on
    // the subsampling arithmetic being tested.
    YuvSample At(int32_t x, int32_t cx, int32_t y, int32_t cy) const {
        return YuvSample{planes[0][size_t(y * width + x)], planes[1][size_t(cy * chromaWidth + cx)],
                         planes[2][size_t(cy * chromaWidth + cx)]};
    }
    int32_t width, chromaWidth;
    PixelLayout layout;
    std::vector<uint16_t> planes[3];
    std::vector<uint8_t> bytes;
};

// The pixel pane reads 10-bit files at their own depth, with the chroma sample of the file's own
// chroma plane, at odd sizes and with a right-hand file.
TEST_F(PixelSamples, DeepLayoutsAreReadAtTheirOwnDepth) {
    struct Case {
        const char* layout;
        int32_t w, h, cw, ch;
    };
    // Chroma sizes round up: 4:2:0 halves both directions, 7 x 5 becoming 4 x 3; 4:2:2 halves the
    // width only, giving 4 x 5; 4:4:4 keeps the full size.
    const Case cases[] = {
        {"yuv420p10le", 7, 5, 4, 3}, {"yuv422p10le", 7, 5, 4, 5}, {"yuv444p10le", 3, 2, 3, 2}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const DeepClip left(c.layout, c.w, c.h, c.cw, c.ch, 0),
            right(c.layout, c.w, c.h, c.cw, c.ch, 5);
        const std::string a = dir.Write("a.yuv", left.bytes), b = dir.Write("b.yuv", right.bytes);
        CVidSeq seq;
        seq.m_pMainFrame = &m_state;
        seq.SetLayout(left.layout);
        seq.m_nReqWidth = c.w;
        seq.m_nReqHeight = c.h;
        seq.m_bDual = TRUE;
        // Layout, requested size and dual flag must all be set before this call, which sizes the
        // frames from them; the reads below then expect exactly m_nFrameBytes.
        seq.ApplyGeometry();
        CFile fa, fb;
        ASSERT_TRUE(fa.Open(a, CFile::kSequenceOpenFlags));
        ASSERT_TRUE(fb.Open(b, CFile::kSequenceOpenFlags));
        seq.m_pFile = &fa;
        seq.m_pDualFile.reset(new CFile);
        ASSERT_TRUE(seq.m_pDualFile->Open(b, CFile::kSequenceOpenFlags));
        ASSERT_EQ(seq.ReadFrame(), uint32_t(seq.m_nFrameBytes));
        ASSERT_EQ(seq.ReadDualFrame(), uint32_t(seq.m_nFrameBytes));
        // The divisor is 1 where chroma is as large as luma and 2 otherwise. At width 7, column 6
        // maps to 6 / 2 = 3, the last of the four chroma columns.
        const int32_t across = c.w == c.cw ? 1 : 2, down = c.h == c.ch ? 1 : 2;
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x) {
                YuvSample l, r;
                ASSERT_TRUE(ReadDisplayedSample(seq, false, x, y, &l));
                ASSERT_TRUE(ReadDisplayedSample(seq, true, x, y, &r));
                EXPECT_EQ(l, left.At(x, x / across, y, y / down)) << x << ", " << y;
                EXPECT_EQ(r, right.At(x, x / across, y, y / down)) << x << ", " << y;
            }
        }
        ExpectRowsReadAsPixels(seq, seq.PrimarySamples());
        ExpectRowsReadAsPixels(seq, seq.DualSamples());
        // The primary file is only borrowed from the stack, and fa is destroyed before seq, so the
        // pointer is dropped first. The dual file belongs to seq and needs no such step.
        seq.m_pFile = nullptr;
    }
}

} // namespace
