// Files deeper than 8 bits shown in a standard conversion: converted from their native samples,
// so that 10-bit limited-range black (64) and white (940) and the values between keep their place.
#include "colour/ExactConversion.h"
#include "engine/VidSeq.h"
#include "formats/PixelLayout.h"
#include "platform/CFile.h"
#include "platform/Dib.h"
#include "tests/support/TempDir.h"
#include "window/MainFrameState.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kWidth = 64, kHeight = 4;

// A yuv444p10le frame whose pixel x of row r has the samples `at(x, r)`.
template <class At> std::vector<uint8_t> TenBitFrame(At at) {
    std::vector<uint8_t> bytes(size_t(3) * kWidth * kHeight * 2);
    for (int plane = 0; plane < 3; ++plane)
        for (int32_t r = 0; r < kHeight; ++r)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint16_t v = at(x, r)[size_t(plane)];
                const size_t i = 2 * ((size_t(plane) * kHeight + size_t(r)) * kWidth + size_t(x));
                bytes[i] = uint8_t(v & 0xFF);
                bytes[i + 1] = uint8_t(v >> 8);
            }
    return bytes;
}

class DeepComposeTest : public ::testing::Test {
protected:
    void Show(const std::vector<uint8_t>& frame, ColourChoice colour, bool showY = true,
              bool showUV = true) {
        m_seq.m_pMainFrame = &m_mainFrame;
        m_seq.m_nReqWidth = kWidth;
        m_seq.m_nReqHeight = kHeight;
        m_seq.SetLayout(*LayoutFromName("yuv444p10le"));
        m_seq.ApplyGeometry();
        ASSERT_TRUE(m_file.Open(m_dir.Write("clip.yuv", frame), CFile::kSequenceOpenFlags));
        m_seq.m_pFile = &m_file;
        ASSERT_EQ(m_seq.ReadFrame(), frame.size());
        m_seq.m_colour = colour;
        m_seq.m_bShowY = showY;
        m_seq.m_bShowUV = showUV;
        m_seq.Compose();
    }

    // Blue, green, red of pixel x of picture row r (row 0 at the top).
    std::array<int, 3> Pixel(int32_t x, int32_t r) const {
        const uint8_t* p = m_seq.m_pDisplayBits.get() +
                           size_t(kHeight - 1 - r) * DibRowPitch(m_seq.m_bih.biWidth) + 3 * x;
        return {p[0], p[1], p[2]};
    }

    TempDir m_dir;
    CFile m_file;
    CMainFrameState m_mainFrame;
    CVidSeq m_seq;
};

TEST_F(DeepComposeTest, LimitedRangeBlackWhiteAndEveryLumaStep) {
    // Row 0: black, row 1: white, rows 2 and 3: Y from 64 up, neutral chroma.
    const auto frame = TenBitFrame([](int32_t x, int32_t r) -> std::array<uint16_t, 3> {
        const uint16_t y = r == 0 ? 64 : r == 1 ? 940 : uint16_t(64 + 7 * (x + kWidth * (r - 2)));
        return {y, 512, 512};
    });
    const ColourStandard bt709{kBt709, false};
    for (const bool showUV : {true, false}) {
        Show(frame, ColourChoice::Bt709Limited, true, showUV);
        EXPECT_EQ(Pixel(5, 0), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(Pixel(5, 1), (std::array<int, 3>{255, 255, 255}));
        for (int32_t r = 2; r < 4; ++r)
            for (int32_t x = 0; x < kWidth; ++x) {
                const int32_t y = 64 + 7 * (x + kWidth * (r - 2));
                const int expected = RoundedByte(ExactRgbOf(bt709, 10, y, 512, 512).g);
                EXPECT_LE(std::abs(Pixel(x, r)[1] - expected), 1) << "y " << y;
            }
    }
}

// Random 10-bit triples: within 1 of the exact conversion in every standard choice.
TEST_F(DeepComposeTest, ColourWithinOneOfTheExactConversion) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return uint16_t((seed >> 8) & 1023);
    };
    std::vector<std::array<uint16_t, 3>> samples(size_t(kWidth) * kHeight);
    for (auto& s : samples)
        s = {next(), next(), next()};
    const auto frame =
        TenBitFrame([&](int32_t x, int32_t r) { return samples[size_t(r * kWidth + x)]; });
    for (const ColourChoiceInfo& info : ColourChoices()) {
        if (!info.standard) continue;
        Show(frame, info.choice);
        for (int32_t r = 0; r < kHeight; ++r)
            for (int32_t x = 0; x < kWidth; ++x) {
                const auto& s = samples[size_t(r * kWidth + x)];
                const ExactRgb e = ExactRgbOf(*info.standard, 10, s[0], s[1], s[2]);
                const std::array<int, 3> p = Pixel(x, r);
                EXPECT_LE(std::abs(p[0] - RoundedByte(e.b)), 1) << info.name;
                EXPECT_LE(std::abs(p[1] - RoundedByte(e.g)), 1) << info.name;
                EXPECT_LE(std::abs(p[2] - RoundedByte(e.r)), 1) << info.name;
            }
        m_file.Close();
    }
}

// Built-in keeps composing the 8-bit frame, as it always has.
TEST_F(DeepComposeTest, BuiltinShowsTheEightBitFrame) {
    const auto frame = TenBitFrame([](int32_t, int32_t) -> std::array<uint16_t, 3> {
        return {940, 512, 512};
    });
    Show(frame, ColourChoice::Builtin);
    EXPECT_EQ(Pixel(0, 0), (std::array<int, 3>{235, 235, 235}));
}

} // namespace
