// The colour conversions: names, the integer tables against the exact conversion for every 8-bit
// sample triple, the published values of black, white and the 75% colour bars, and the deeper
// samples of 10-bit video.
#include "colour/ColourConversion.h"
#include "colour/ColourChoice.h"
#include "colour/ExactConversion.h"
#include "engine/Compose.h"
#include "engine/FrameGeometry.h"
#include "tests/colour/ColourBars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(ColourChoice, NamesAndMenuTextsInMenuOrder) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"builtin", "Built-in"},        {"bt601", "BT.601 limited"},
        {"bt601-full", "BT.601 full"},  {"bt709", "BT.709 limited"},
        {"bt709-full", "BT.709 full"},  {"bt2020", "BT.2020 limited"},
        {"bt2020-full", "BT.2020 full"}};
    ASSERT_EQ(ColourChoices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ColourChoiceInfo& info = ColourChoices()[i];
        EXPECT_EQ(info.name, expected[i].first);
        EXPECT_EQ(info.menuText, expected[i].second);
        EXPECT_EQ(ColourChoiceNamed(info.name), info.choice);
        EXPECT_EQ(&InfoOf(info.choice), &info);
    }
    EXPECT_EQ(ColourChoiceNames(), "builtin, bt601, bt601-full, bt709, bt709-full, bt2020, "
                                   "bt2020-full");
}

TEST(ColourChoice, UnknownNamesAreNone) {
    for (const char* name : {"", "BT709", "bt709 ", "bt709-limited", "rec709", "built-in"})
        EXPECT_FALSE(ColourChoiceNamed(name).has_value()) << name;
}

TEST(ColourChoice, WithRangeKeepsTheMatrix) {
    EXPECT_EQ(WithRange(ColourChoice::Bt709Limited, true), ColourChoice::Bt709Full);
    EXPECT_EQ(WithRange(ColourChoice::Bt709Full, false), ColourChoice::Bt709Limited);
    EXPECT_EQ(WithRange(ColourChoice::Bt601Full, true), ColourChoice::Bt601Full);
    EXPECT_EQ(WithRange(ColourChoice::Bt2020Limited, true), ColourChoice::Bt2020Full);
    EXPECT_EQ(WithRange(ColourChoice::Builtin, false), ColourChoice::Builtin);
}

TEST(ColourConversion, EveryChoiceFollowsItsFormulas) {
    for (const ColourChoiceInfo& info : ColourChoices()) {
        const ColourConversion& c = ConversionOf(info.choice);
        EXPECT_TRUE(TablesFollowFormulas(c)) << info.name;
        // A table that no longer follows its formula is looked up, not computed.
        std::vector<int32_t> changed(c.uToB, c.uToB + 256);
        changed[200] += 1;
        ColourConversion copy = c;
        copy.uToB = changed.data();
        EXPECT_FALSE(TablesFollowFormulas(copy)) << info.name;
        // Nor do the tables of a standard follow formulas other than their own.
        if (!info.standard) continue;
        ColourConversion moved = c;
        moved.offsetB = int16_t(moved.offsetB + 1);
        EXPECT_FALSE(TablesFollowFormulas(moved)) << info.name;
    }
}

std::vector<ColourChoice> StandardChoices() {
    std::vector<ColourChoice> all;
    for (const ColourChoiceInfo& info : ColourChoices())
        if (info.standard) all.push_back(info.choice);
    return all;
}

// The exact conversion of one standard split into its terms, so that the sweep adds three doubles
// a byte: red = luma[y] + vToR[v], and so on.
struct ExactTerms {
    double luma[256], vToR[256], uToG[256], vToG[256], uToB[256];
    explicit ExactTerms(const ColourStandard& s) {
        const SampleRange range = RangeOf(s.fullRange, 8);
        const int32_t black = int32_t(range.black), centre = int32_t(range.chromaCentre);
        for (int32_t i = 0; i < 256; ++i) {
            luma[i] = ExactRgbOf(s, 8, i, centre, centre).g;
            vToR[i] = ExactRgbOf(s, 8, black, centre, i).r;
            vToG[i] = ExactRgbOf(s, 8, black, centre, i).g;
            uToG[i] = ExactRgbOf(s, 8, black, i, centre).g;
            uToB[i] = ExactRgbOf(s, 8, black, i, centre).b;
        }
    }
};

// A 4:4:4 picture of 256 x 256 pixels with one Y value: U runs along the rows, V down the
// picture; composed by the program's fastest composition.
class SweepPicture {
public:
    SweepPicture()
        : m_geometry(*ComputeFrameGeometry(256, 256, true, false)),
          m_frame(size_t(m_geometry.frameBytes)), m_bits(size_t(m_geometry.bitmapBytes)) {
        uint8_t* u = m_frame.data() + m_geometry.lumaBytes;
        uint8_t* v = u + m_geometry.chromaBytes;
        for (int32_t row = 0; row < 256; ++row)
            for (int32_t x = 0; x < 256; ++x) {
                u[row * 256 + x] = uint8_t(x);
                v[row * 256 + x] = uint8_t(row);
            }
    }

    void Compose(const ColourConversion& colour, uint8_t y, bool showUV = true) {
        std::fill_n(m_frame.data(), m_geometry.lumaBytes, y);
        ComposeInput in;
        in.frame = m_frame.data();
        in.width = in.height = 256;
        in.lumaBytes = m_geometry.lumaBytes;
        in.chromaBytes = m_geometry.chromaBytes;
        in.lumaStride = m_geometry.lumaStride;
        in.chromaStride = m_geometry.chromaStride;
        in.b444 = true;
        in.showUV = showUV;
        in.colour = &colour;
        in.bits = m_bits.data();
        in.rowPitch = m_geometry.rowPitch;
        in.sizeImage = uint32_t(m_geometry.bitmapBytes);
        ComposeFrame(in);
    }

    // Blue, green, red of the pixel of samples u and v: picture row v is bitmap row 255 - v.
    const uint8_t* Pixel(int32_t u, int32_t v) const {
        return m_bits.data() + size_t(255 - v) * size_t(m_geometry.rowPitch) + 3 * size_t(u);
    }

private:
    FrameGeometry m_geometry;
    std::vector<uint8_t> m_frame, m_bits;
};

// Every output byte of every 8-bit triple lies within 1 of the exact conversion, rounded and
// limited; most of them are exact. Full range rounds each sum once, in its contribution, and
// misses only where the exact value lies close to a half; limited range also rounds its
// luminance part, and misses by one in about a sixth of its bytes.
TEST(ColourConversion, EveryTripleWithinOneOfTheExactConversion) {
    SweepPicture picture;
    for (const ColourChoice choice : StandardChoices()) {
        const ColourChoiceInfo& info = InfoOf(choice);
        const ExactTerms exact(*info.standard);
        int64_t off = 0, worst = 0, worstAt = -1;
        for (int32_t y = 0; y < 256; ++y) {
            picture.Compose(ConversionOf(choice), uint8_t(y));
            for (int32_t v = 0; v < 256; ++v)
                for (int32_t u = 0; u < 256; ++u) {
                    const uint8_t* p = picture.Pixel(u, v);
                    const double l = exact.luma[y];
                    const int expected[3] = {RoundedByte(l + exact.uToB[u]),
                                             RoundedByte(l + exact.uToG[u] + exact.vToG[v]),
                                             RoundedByte(l + exact.vToR[v])};
                    for (int i = 0; i < 3; ++i) {
                        const int64_t error = std::abs(p[i] - expected[i]);
                        off += error != 0;
                        if (error > worst) {
                            worst = error;
                            worstAt = (int64_t(y) << 16) | (u << 8) | v;
                        }
                    }
                }
        }
        EXPECT_LE(worst, 1) << info.name << " at y " << (worstAt >> 16) << " u "
                            << ((worstAt >> 8) & 255) << " v " << (worstAt & 255);
        const int64_t percent = info.standard->fullRange ? 1 : 18;
        EXPECT_LT(off, percent * 3 * (int64_t(1) << 24) / 100)
            << info.name << ": " << off << " bytes off";
        RecordProperty(std::string(info.name) + "_bytes_off", std::to_string(off));
    }
}

// Luminance only shows the range's grey: black at 16 and white at 235 in limited range.
TEST(ColourConversion, LuminanceOnlyFollowsTheRange) {
    SweepPicture picture;
    for (const ColourChoice choice : StandardChoices()) {
        const ColourChoiceInfo& info = InfoOf(choice);
        const ExactTerms exact(*info.standard);
        for (int32_t y = 0; y < 256; ++y) {
            picture.Compose(ConversionOf(choice), uint8_t(y), false);
            const uint8_t* p = picture.Pixel(17, 200);
            EXPECT_LE(std::abs(p[0] - RoundedByte(exact.luma[y])), 1) << info.name << " " << y;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
        }
        const bool full = info.standard->fullRange;
        picture.Compose(ConversionOf(choice), full ? 0 : 16, false);
        EXPECT_EQ(picture.Pixel(0, 0)[0], 0) << info.name;
        picture.Compose(ConversionOf(choice), full ? 255 : 235, false);
        EXPECT_EQ(picture.Pixel(0, 0)[0], 255) << info.name;
    }
}

struct Sample {
    ColourChoice choice;
    const char* what;
    uint8_t y, u, v;
    uint8_t r, g, b;
};

// The 75% colour bars as the standards' test signals code them (SMPTE RP 219 for BT.709, EBU
// Tech. 3325 and ITU-R BT.801 for BT.601): each bar is 191 or 0 in every channel. Black and white
// are those of the range.
constexpr Sample kPublished[] = {
    {ColourChoice::Bt709Limited, "white", 180, 128, 128, 191, 191, 191},
    {ColourChoice::Bt709Limited, "yellow", 168, 44, 136, 191, 191, 0},
    {ColourChoice::Bt709Limited, "cyan", 145, 147, 44, 0, 191, 191},
    {ColourChoice::Bt709Limited, "green", 133, 63, 52, 0, 191, 0},
    {ColourChoice::Bt709Limited, "magenta", 63, 193, 204, 191, 0, 191},
    {ColourChoice::Bt709Limited, "red", 51, 109, 212, 191, 0, 0},
    {ColourChoice::Bt709Limited, "blue", 28, 212, 120, 0, 0, 191},
    {ColourChoice::Bt601Limited, "white", 180, 128, 128, 191, 191, 191},
    {ColourChoice::Bt601Limited, "yellow", 162, 44, 142, 191, 191, 0},
    {ColourChoice::Bt601Limited, "cyan", 131, 156, 44, 0, 191, 191},
    {ColourChoice::Bt601Limited, "green", 112, 72, 58, 0, 191, 0},
    {ColourChoice::Bt601Limited, "magenta", 84, 184, 198, 191, 0, 191},
    {ColourChoice::Bt601Limited, "red", 65, 100, 212, 191, 0, 0},
    {ColourChoice::Bt601Limited, "blue", 35, 212, 114, 0, 0, 191},
};

// The coding of an R'G'B' colour (0 to 1) in a standard at 8 bits, rounded as the standards do.
struct Codes {
    uint8_t y, u, v;
};

Codes CodesOf(const ColourStandard& s, double r, double g, double b) {
    const std::array<uint16_t, 3> codes = CodesAt(s, 8, r, g, b);
    return {uint8_t(codes[0]), uint8_t(codes[1]), uint8_t(codes[2])};
}

// The pixel the fastest composition makes of one sample triple: blue, green, red.
std::array<int, 3> PixelOf(const ColourConversion& colour, const Codes& codes) {
    SweepPicture picture;
    picture.Compose(colour, codes.y);
    const uint8_t* p = picture.Pixel(codes.u, codes.v);
    return {p[0], p[1], p[2]};
}

// A colour as coded in 8 bits comes out within 1 of the colour itself: the codes are rounded, so
// even the exact conversion of them misses by 1 at times. Black and white are exact.
void ExpectColour(ColourChoice choice, const Codes& codes, std::array<int, 3> bgr,
                  const std::string& what) {
    const std::array<int, 3> pixel = PixelOf(ConversionOf(choice), codes);
    const bool blackOrWhite =
        bgr == std::array<int, 3>{0, 0, 0} || bgr == std::array<int, 3>{255, 255, 255};
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(pixel[i] - bgr[i]), blackOrWhite ? 0 : 1) << what << " channel " << i;
}

TEST(ColourConversion, PublishedColourBars) {
    for (const Sample& s : kPublished)
        ExpectColour(s.choice, {s.y, s.u, s.v}, {s.b, s.g, s.r},
                     std::string(InfoOf(s.choice).name) + " " + s.what);
}

// The bars, black and white coded from their R'G'B' values in every standard and range.
TEST(ColourConversion, BarsBlackAndWhiteInEveryChoice) {
    for (const ColourChoice choice : StandardChoices())
        for (const ColourBar& bar : kColourBars)
            ExpectColour(
                choice, CodesOf(*InfoOf(choice).standard, bar.r, bar.g, bar.b),
                {RoundedByte(255 * bar.b), RoundedByte(255 * bar.g), RoundedByte(255 * bar.r)},
                std::string(InfoOf(choice).name) + " " + bar.what);
}

// Built-in takes Y as stored: U = V = 128 gives grey Y, as it always has.
TEST(ColourConversion, BuiltinKeepsYAsStored) {
    const ColourConversion& builtin = ConversionOf(ColourChoice::Builtin);
    for (int32_t y : {0, 16, 128, 235, 255})
        EXPECT_EQ(PixelOf(builtin, {uint8_t(y), 128, 128}), (std::array<int, 3>{y, y, y})) << y;
    // The spread of the described tables: Y 255, U 255, V 255 limits to 255, 132, 255.
    EXPECT_EQ(PixelOf(builtin, {255, 255, 255}), (std::array<int, 3>{255, 132, 255}));
}

// Deep samples converted from their native values by the formulas of their depth: limited-range
// black at 16 * 2^(d - 8), white at 235 * 2^(d - 8), and every output byte of a dense sample
// within 1 of the exact conversion, at every depth the program opens (the 10-bit sample as dense
// as ever, the others with as many steps).
TEST(DeepConversion, EveryDepthWithinOneOfTheExactConversion) {
    for (int32_t depth = 9; depth <= 16; ++depth)
        for (const ColourChoice choice : StandardChoices()) {
            const ColourStandard& s = *InfoOf(choice).standard;
            const ColourConversion c = FormulasOf(s, depth);
            const std::string what =
                std::string(InfoOf(choice).name) + " at " + std::to_string(depth) + " bits";
            EXPECT_EQ(c.form, ConversionForm::Scaled) << what;
            auto convert = [&](int32_t y, int32_t u, int32_t v, int channel) {
                const int32_t k = channel == 0   ? VtoROf(c, v)
                                  : channel == 1 ? UtoGOf(c, u) + VtoGOf(c, v)
                                                 : UtoBOf(c, u);
                return std::clamp(WholeOf(c, ScaledLumaOf(c, y) + k), 0, 255);
            };
            const int32_t top = (1 << depth) - 1;
            auto step = [&](int32_t tenBitStep) {
                return depth >= 10 ? tenBitStep << (depth - 10)
                                   : std::max(1, tenBitStep >> (10 - depth));
            };
            int32_t worst = 0;
            for (int32_t y = 0; y <= top; y += step(5))
                for (int32_t u = 0; u <= top; u += step(11))
                    for (int32_t v = 0; v <= top; v += step(13)) {
                        const ExactRgb e = ExactRgbOf(s, depth, y, u, v);
                        const int expected[3] = {RoundedByte(e.r), RoundedByte(e.g),
                                                 RoundedByte(e.b)};
                        for (int i = 0; i < 3; ++i)
                            worst = std::max(worst, std::abs(convert(y, u, v, i) - expected[i]));
                    }
            EXPECT_LE(worst, 1) << what;
            const int32_t unit = 1 << (depth - 8), centre = 1 << (depth - 1);
            const int32_t black = s.fullRange ? 0 : 16 * unit,
                          white = s.fullRange ? top : 235 * unit;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(convert(black, centre, centre, i), 0) << what;
                EXPECT_EQ(convert(white, centre, centre, i), 255) << what;
            }
        }
}

} // namespace
