// The composition from native samples: every vector composition gives the bytes of the plain
// reference in every mode, chroma format and depth; bands of rows give the bytes of the whole
// frame; the colour bars come out at their values at every depth; and the conversions are there
// for every standard choice and depth without being prepared.
#include "colour/DeepConversions.h"
#include "colour/ExactConversion.h"
#include "engine/ComposeDeep.h"
#include "engine/ComposeSimd.h"
#include "formats/PixelLayout.h"
#include "tests/colour/ColourBars.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 301, kHeight = 37; // odd, so that 4:2:0 has a chroma row of its own

// The native planes of one deep frame, filled with random samples (a tenth of them at the ends of
// the range), and the frame's view.
class DeepPlanes {
public:
    DeepPlanes(const PixelLayout& layout, uint32_t seed, int32_t width = kWidth,
               int32_t height = kHeight) {
        const bool chroma = layout.HasChroma();
        const int32_t cw =
            chroma ? (width + (1 << layout.chromaShiftX) - 1) >> layout.chromaShiftX : 0;
        const int32_t ch =
            chroma ? (height + (1 << layout.chromaShiftY) - 1) >> layout.chromaShiftY : 0;
        const size_t luma = size_t(width) * size_t(height), planes = size_t(cw) * size_t(ch);
        m_native.resize(luma + 2 * planes);
        std::mt19937 random(seed);
        const int32_t top = int32_t(layout.MaxSample());
        std::uniform_int_distribution<int32_t> sample(0, top), choice(0, 19);
        for (uint16_t& s : m_native) {
            const int32_t c = choice(random);
            s = uint16_t(c == 0 ? 0 : c == 1 ? top : sample(random));
        }
        m_shown.resize(luma, 0);
        m_view.layout = layout;
        m_view.width = width;
        m_view.height = height;
        m_view.shown[0] = m_shown.data();
        m_view.native[0] = m_native.data();
        m_view.native[1] = m_native.data() + luma;
        m_view.native[2] = m_native.data() + luma + planes;
        m_view.nativeStride[0] = width;
        m_view.nativeStride[1] = m_view.nativeStride[2] = cw;
        m_view.chromaWidth = cw;
        m_view.chromaHeight = ch;
    }
    DeepPlanes(const DeepPlanes&) = delete; // the view points into this object
    DeepPlanes& operator=(const DeepPlanes&) = delete;

    const FrameSamples& View() const { return m_view; }
    uint16_t* Samples() { return m_native.data(); }

private:
    std::vector<uint16_t> m_native;
    std::vector<uint8_t> m_shown;
    FrameSamples m_view;
};

struct Mode {
    const char* name;
    bool showY, showUV, dual, delta;
    int32_t shift;
};

constexpr Mode kModes[] = {
    {"colour", true, true, false, false, 0},    {"luma", true, false, false, false, 0},
    {"chroma", false, true, false, false, 0},   {"side by side", true, true, true, false, 0},
    {"delta", true, true, true, true, 2},       {"delta at 8", true, true, true, true, 8},
    {"luma delta", true, false, true, true, 1}, {"chroma delta", false, true, true, true, 0},
    {"nothing", false, false, true, false, 0}};

DeepComposeInput InputOf(const Mode& mode, const DeepPlanes& primary, const DeepPlanes& dual,
                         ColourChoice colour) {
    DeepComposeInput in;
    in.primary = primary.View();
    if (mode.dual) in.dual = dual.View();
    in.colour = colour;
    in.showY = mode.showY;
    in.showUV = mode.showUV;
    in.delta = mode.delta;
    in.shift = mode.shift;
    in.rowPitch = 3 * 2 * in.primary.width + 2;
    return in;
}

// The bitmap `compose` makes of `in`, starting from bytes no composition writes.
template <class Compose> std::vector<uint8_t> BitmapOf(DeepComposeInput in, Compose compose) {
    std::vector<uint8_t> bits(size_t(in.rowPitch) * size_t(in.primary.height), 0x5A);
    in.bits = bits.data();
    compose(in);
    return bits;
}

TEST(DeepNative, BandsGiveTheBytesOfTheWholeFrame) {
    for (const char* layoutName : {"yuv420p10le", "yuv444p10le"}) {
        const PixelLayout layout = *LayoutFromName(layoutName);
        const DeepPlanes primary(layout, 1), dual(layout, 2);
        for (const Mode& mode : kModes) {
            const DeepComposeInput in = InputOf(mode, primary, dual, ColourChoice::Bt2020Limited);
            const std::vector<uint8_t> whole = BitmapOf(in, ComposeDeep);
            // Bands that start on odd and even rows alike, the last one ending past the picture.
            const std::vector<uint8_t> banded = BitmapOf(in, [](DeepComposeInput part) {
                for (const auto& [begin, end] : {std::pair{0, 7}, {7, 20}, {20, 21}, {21, 99}}) {
                    part.rowBegin = begin;
                    part.rowEnd = end;
                    ComposeDeep(part);
                }
            });
            EXPECT_EQ(whole, banded) << layoutName << " " << mode.name;
        }
    }
}

// On the shared pool of threads, a frame large enough to be split gives the bytes of one thread.
TEST(DeepNative, ThePoolGivesTheBytesOfOneThread) {
    const PixelLayout layout = *LayoutFromName("yuv420p10le");
    const DeepPlanes primary(layout, 3, 640, 481), dual(layout, 4, 640, 481);
    for (const Mode& mode : {kModes[0], kModes[4]}) {
        const DeepComposeInput in = InputOf(mode, primary, dual, ColourChoice::Bt709Limited);
        EXPECT_EQ(BitmapOf(in, ComposeDeepInBands), BitmapOf(in, ComposeDeep)) << mode.name;
    }
}

// Every vector composition gives the reference's bytes: each chroma format and luminance alone,
// the lowest, a middle and the highest depths, widths with and without a partial block, every
// standard choice and every mode.
TEST(DeepNative, EveryVariantGivesTheBytesOfTheReference) {
    struct Shape {
        int32_t width, height;
    };
    for (const char* format : {"yuv420p", "yuv422p", "yuv444p", "gray"})
        for (const int32_t depth : {9, 10, 12, 16})
            for (const Shape shape : {Shape{kWidth, kHeight}, Shape{64, 6}, Shape{7, 3}}) {
                const std::string name = std::string(format) + std::to_string(depth) + "le";
                const PixelLayout layout = *LayoutFromName(name);
                const DeepPlanes primary(layout, uint32_t(depth), shape.width, shape.height);
                const DeepPlanes dual(layout, uint32_t(depth + 100), shape.width, shape.height);
                for (const ColourChoiceInfo& info : ColourChoices()) {
                    if (!info.standard) continue;
                    for (const Mode& mode : kModes) {
                        const DeepComposeInput in = InputOf(mode, primary, dual, info.choice);
                        const std::vector<uint8_t> expected = BitmapOf(in, ComposeDeepScalar);
                        const std::string what = name + " " + std::to_string(shape.width) + "x" +
                                                 std::to_string(shape.height) + " " + info.name +
                                                 " " + mode.name;
                        EXPECT_EQ(BitmapOf(in, ComposeDeep), expected) << what;
                        const std::optional<NativeComposeInput> native = NativeInputOf(in);
                        // Chrominance alone of pictures without chroma, and the nothing mode,
                        // are the reference's own.
                        const bool taken = mode.showY ? true : mode.showUV && layout.HasChroma();
                        ASSERT_EQ(native.has_value(), taken) << what;
                        if (!native) continue;
                        for (const NativeComposeVariant& variant : NativeComposeVariants()) {
                            if (!variant.supported()) continue;
                            const std::vector<uint8_t> actual =
                                BitmapOf(in, [&](const DeepComposeInput& with) {
                                    NativeComposeInput n = *native;
                                    n.bits = with.bits;
                                    variant.compose(n);
                                });
                            EXPECT_EQ(actual, expected) << what << " " << variant.name;
                        }
                    }
                }
            }
}

// Black, white and the 75% bars, coded at every depth the program opens, come out within 1 of
// their values (black and white exactly) in every standard choice, through the composition.
TEST(DeepNative, BarsBlackAndWhiteAtEveryDepth) {
    constexpr int32_t kBarWidth = 4, kBarsWidth = kBarWidth * int32_t(std::size(kColourBars));
    for (int32_t depth = 9; depth <= 16; ++depth) {
        const PixelLayout layout = *LayoutFromName("yuv444p" + std::to_string(depth) + "le");
        DeepPlanes planes(layout, 0, kBarsWidth, 1);
        for (const ColourChoiceInfo& info : ColourChoices()) {
            if (!info.standard) continue;
            uint16_t* samples = planes.Samples();
            for (int32_t x = 0; x < kBarsWidth; ++x) {
                const ColourBar& bar = kColourBars[size_t(x / kBarWidth)];
                const auto codes = CodesAt(*info.standard, depth, bar.r, bar.g, bar.b);
                for (size_t plane = 0; plane < 3; ++plane)
                    samples[plane * kBarsWidth + size_t(x)] = codes[plane];
            }
            const Mode colour = kModes[0];
            const std::vector<uint8_t> bits =
                BitmapOf(InputOf(colour, planes, planes, info.choice), ComposeDeep);
            for (int32_t x = 0; x < kBarsWidth; ++x) {
                const ColourBar& bar = kColourBars[size_t(x / kBarWidth)];
                const int expected[3] = {RoundedByte(255 * bar.b), RoundedByte(255 * bar.g),
                                         RoundedByte(255 * bar.r)};
                const bool exact = bar.r == bar.g && bar.g == bar.b && (bar.r == 0 || bar.r == 1);
                for (int i = 0; i < 3; ++i)
                    EXPECT_LE(std::abs(bits[3 * size_t(x) + size_t(i)] - expected[i]),
                              exact ? 0 : 1)
                        << info.name << " " << depth << " bits " << bar.what << " channel " << i;
            }
        }
    }
}

// Every standard choice has a conversion at every depth from 9 to 16 bits, the same each time it
// is asked for; Built-in and 8 bits have none.
TEST(DeepNative, ConversionsOfEveryStandardChoiceAndDepth) {
    for (int32_t depth = 9; depth <= 16; ++depth)
        for (const ColourChoiceInfo& info : ColourChoices()) {
            const ColourConversion* made = DeepConversionOf(info.choice, depth);
            EXPECT_EQ(made != nullptr, info.standard.has_value()) << info.name << " " << depth;
            if (!made) continue;
            EXPECT_EQ(made->depth, depth);
            EXPECT_EQ(made->form, ConversionForm::Scaled);
            EXPECT_EQ(made->luma, nullptr); // formulas without tables
            EXPECT_EQ(DeepConversionOf(info.choice, depth), made) << info.name;
        }
    for (const int32_t depth : {0, 8, 17})
        EXPECT_EQ(DeepConversionOf(ColourChoice::Bt709Limited, depth), nullptr) << depth;
}

} // namespace
