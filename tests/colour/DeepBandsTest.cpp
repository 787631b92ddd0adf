// The composition from native samples split into bands of rows gives the bytes of the whole frame
// in every mode and chroma format, and its conversions are made only when prepared.
#include "colour/DeepConversions.h"
#include "engine/ComposeDeep.h"
#include "formats/PixelLayout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 301, kHeight = 37; // odd, so that 4:2:0 has a chroma row of its own

// The native planes of one 10-bit frame, filled with random samples, and the frame's view.
class TenBitPlanes {
public:
    TenBitPlanes(const PixelLayout& layout, uint32_t seed) : m_layout(layout) {
        const int32_t cw = (kWidth + (1 << layout.chromaShiftX) - 1) >> layout.chromaShiftX;
        const int32_t ch = (kHeight + (1 << layout.chromaShiftY) - 1) >> layout.chromaShiftY;
        const size_t luma = size_t(kWidth) * kHeight, chroma = size_t(cw) * size_t(ch);
        m_native.resize(luma + 2 * chroma);
        for (uint16_t& s : m_native) {
            seed = seed * 1103515245u + 12345u;
            s = uint16_t((seed >> 8) & 1023);
        }
        m_shown.resize(luma, 0);
        m_view.layout = layout;
        m_view.width = kWidth;
        m_view.height = kHeight;
        m_view.shown[0] = m_shown.data();
        m_view.native[0] = m_native.data();
        m_view.native[1] = m_native.data() + luma;
        m_view.native[2] = m_native.data() + luma + chroma;
        m_view.nativeStride[0] = kWidth;
        m_view.nativeStride[1] = m_view.nativeStride[2] = cw;
        m_view.chromaWidth = cw;
        m_view.chromaHeight = ch;
    }
    const FrameSamples& View() const { return m_view; }

private:
    PixelLayout m_layout;
    std::vector<uint16_t> m_native;
    std::vector<uint8_t> m_shown;
    FrameSamples m_view;
};

struct Mode {
    const char* name;
    bool showY, showUV, dual, delta;
};

constexpr Mode kModes[] = {
    {"colour", true, true, false, false},  {"luma", true, false, false, false},
    {"chroma", false, true, false, false}, {"side by side", true, true, true, false},
    {"delta", true, true, true, true},     {"chroma delta", false, true, true, true}};

TEST(DeepBands, BandsGiveTheBytesOfTheWholeFrame) {
    ASSERT_TRUE(PrepareDeepConversions(10));
    for (const char* layoutName : {"yuv420p10le", "yuv444p10le"}) {
        const PixelLayout layout = *LayoutFromName(layoutName);
        const TenBitPlanes primary(layout, 1), dual(layout, 2);
        for (const Mode& mode : kModes) {
            DeepComposeInput in;
            in.primary = primary.View();
            if (mode.dual) in.dual = dual.View();
            in.colour = ColourChoice::Bt2020Limited;
            in.showY = mode.showY;
            in.showUV = mode.showUV;
            in.delta = mode.delta;
            in.shift = 2;
            in.rowPitch = 3 * 2 * kWidth + 2;
            std::vector<uint8_t> whole(size_t(in.rowPitch) * kHeight, 0x5A);
            std::vector<uint8_t> banded = whole;
            in.bits = whole.data();
            ComposeDeep(in);
            in.bits = banded.data();
            // Bands that start on odd and even rows alike, the last one ending past the picture.
            for (const auto& [begin, end] : {std::pair{0, 7}, {7, 20}, {20, 21}, {21, 99}}) {
                in.rowBegin = begin;
                in.rowEnd = end;
                ComposeDeep(in);
            }
            EXPECT_EQ(whole, banded) << layoutName << " " << mode.name;
        }
    }
}

// Nothing makes a conversion but the preparation, which makes each one once.
TEST(DeepBands, ConversionsAreMadeOnlyWhenPrepared) {
    constexpr int32_t kDepth = 13; // no other test uses it
    EXPECT_EQ(PreparedDeepConversion(ColourChoice::Bt709Limited, kDepth), nullptr);
    ASSERT_TRUE(PrepareDeepConversions(kDepth));
    for (const ColourChoiceInfo& info : ColourChoices()) {
        const ColourConversion* made = PreparedDeepConversion(info.choice, kDepth);
        EXPECT_EQ(made != nullptr, info.standard.has_value()) << info.name;
        if (!made) continue;
        EXPECT_EQ(made->depth, kDepth);
        ASSERT_TRUE(PrepareDeepConversions(kDepth));
        EXPECT_EQ(PreparedDeepConversion(info.choice, kDepth), made) << info.name;
    }
    EXPECT_EQ(PreparedDeepConversion(ColourChoice::Bt709Limited, 8), nullptr);
}

} // namespace
