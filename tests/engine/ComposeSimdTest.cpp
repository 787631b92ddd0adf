#include "engine/ComposeSimd.h"
#include "colour/BuiltinTables.h"
#include "colour/ColourConversion.h"
#include "engine/FrameGeometry.h"
#include "engine/VidSeq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The vector forms compute the tables; the formulas must give every entry of every table.
TEST(ContributionFormula, GivesEveryTableEntry) {
    struct Case {
        double coefficient;
        const ContributionFormula& formula;
    };
    for (const Case& c : {Case{kVtoR, kVtoRFormula}, Case{kUtoG, kUtoGFormula},
                          Case{kVtoG, kVtoGFormula}, Case{kUtoB, kUtoBFormula}}) {
        int32_t table[256];
        FillContributionTable(table, c.coefficient);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(ContributionOf(c.formula, i), table[i]) << c.coefficient << " at " << i;
    }
}

TEST(ContributionFormula, MatchesTheSequenceTables) {
    CVidSeq seq;
    const ColourConversion builtin =
        BuiltinConversion(seq.m_tabVtoR, seq.m_tabUtoG, seq.m_tabVtoG, seq.m_tabUtoB);
    EXPECT_TRUE(TablesFollowFormulas(builtin));
    seq.m_tabUtoB[3] += 1;
    EXPECT_FALSE(TablesFollowFormulas(builtin));
}

struct Size {
    int32_t width, height;
};

enum class Layout { Single, Dual, Delta };

struct Mode {
    bool showY, showUV;
    const char* name;
};

constexpr Mode kModes[] = {
    {true, true, "colour"}, {true, false, "luma"}, {false, true, "chroma"}, {false, false, "none"}};

// A primary and a dual frame of random samples with the tables and bitmap to compose them into.
// Half the dual samples lie close to the primary ones, so that deltas also fall short of the
// limits at large shifts; buffers are exactly as large as the geometry says.
class Frames {
public:
    Frames(Size size, bool b444, uint32_t seed)
        : m_geometry(*ComputeFrameGeometry(size.width, size.height, b444, true)),
          m_primary(size_t(m_geometry.frameBytes)), m_dual(m_primary.size()) {
        FillContributionTable(m_tabVtoR, kVtoR);
        FillContributionTable(m_tabUtoG, kUtoG);
        FillContributionTable(m_tabVtoG, kVtoG);
        FillContributionTable(m_tabUtoB, kUtoB);
        m_builtin = BuiltinConversion(m_tabVtoR, m_tabUtoG, m_tabVtoG, m_tabUtoB);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> byte(0, 255), near(-3, 3), coin(0, 1);
        for (size_t i = 0; i < m_primary.size(); ++i) {
            m_primary[i] = uint8_t(byte(random));
            const int close = std::clamp(m_primary[i] + near(random), 0, 255);
            m_dual[i] = uint8_t(coin(random) ? byte(random) : close);
        }
        m_in.width = size.width;
        m_in.height = size.height;
        m_in.lumaBytes = m_geometry.lumaBytes;
        m_in.chromaBytes = m_geometry.chromaBytes;
        m_in.lumaStride = m_geometry.lumaStride;
        m_in.chromaStride = m_geometry.chromaStride;
        m_in.b444 = b444;
    }

    Frames(const Frames&) = delete; // the input points into this object
    Frames& operator=(const Frames&) = delete;

    // The frames through this object's built-in tables, or through a standard conversion.
    ComposeInput Input(const Mode& mode, Layout layout, int32_t shift,
                       ColourChoice colour = ColourChoice::Builtin) const {
        ComposeInput in = m_in;
        in.colour = colour == ColourChoice::Builtin ? &m_builtin : &ConversionOf(colour);
        in.frame = m_primary.data();
        in.dualFrame = layout == Layout::Single ? nullptr : m_dual.data();
        in.showY = mode.showY;
        in.showUV = mode.showUV;
        in.delta = layout == Layout::Delta;
        in.shift = shift;
        const FrameGeometry single =
            *ComputeFrameGeometry(m_in.width, m_in.height, m_in.b444, layout != Layout::Single);
        in.rowPitch = single.rowPitch;
        in.sizeImage = uint32_t(single.bitmapBytes);
        return in;
    }

    // The bitmap `compose` makes of `in`, starting from bytes no composition writes.
    static std::vector<uint8_t> Bitmap(void (*compose)(const ComposeInput&), ComposeInput in) {
        std::vector<uint8_t> bits(in.sizeImage, 0xA5);
        in.bits = bits.data();
        compose(in);
        return bits;
    }

    int32_t* TableUtoB() { return m_tabUtoB; }

private:
    FrameGeometry m_geometry;
    std::vector<uint8_t> m_primary, m_dual;
    int32_t m_tabVtoR[256], m_tabUtoG[256], m_tabVtoG[256], m_tabUtoB[256];
    ColourConversion m_builtin;
    ComposeInput m_in;
};

// Empty when the bitmaps are equal, else where they first differ.
std::string FirstDifference(const std::vector<uint8_t>& expected,
                            const std::vector<uint8_t>& actual, const ComposeInput& in) {
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i]) continue;
        const size_t row = i / size_t(in.rowPitch), column = i % size_t(in.rowPitch);
        return "bitmap row " + std::to_string(row) + " byte " + std::to_string(column) +
               " (pixel " + std::to_string(column / 3) + "): expected " +
               std::to_string(expected[i]) + ", got " + std::to_string(actual[i]);
    }
    return {};
}

struct Layouts {
    Layout layout;
    int32_t shift;
};

std::vector<Layouts> AllLayouts() {
    std::vector<Layouts> all = {{Layout::Single, 0}, {Layout::Dual, 0}};
    for (int32_t s = 0; s <= kMaxDeltaShift; ++s)
        all.push_back({Layout::Delta, s});
    // Larger shifts limit every difference as 8 does; the vector forms compute them as 8.
    all.push_back({Layout::Delta, 21});
    return all;
}

// The delta shift is applied alike in every conversion: the standard ones take a few shifts.
std::vector<Layouts> LayoutsFor(ColourChoice colour) {
    if (colour == ColourChoice::Builtin) return AllLayouts();
    return {{Layout::Single, 0},
            {Layout::Dual, 0},
            {Layout::Delta, 0},
            {Layout::Delta, 3},
            {Layout::Delta, kMaxDeltaShift}};
}

// Every conversion at small sizes, where the tails of the rows are; at full HD the built-in one and
// one in limited range.
std::vector<ColourChoice> ColoursAt(Size size) {
    if (size.width * size.height > 100000)
        return {ColourChoice::Builtin, ColourChoice::Bt709Limited};
    std::vector<ColourChoice> all;
    for (const ColourChoiceInfo& info : ColourChoices())
        all.push_back(info.choice);
    return all;
}

const char* NameOf(Layout layout) {
    return layout == Layout::Single ? "single" : layout == Layout::Dual ? "dual" : "delta";
}

struct Case {
    const ComposeVariant* variant;
    Size size;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.variant->name << " " << c.size.width << "x" << c.size.height;
}

// Every mode, chroma format, layout and shift of one frame size, for one vector variant.
class ComposeVariantTest : public ::testing::TestWithParam<Case> {};

TEST_P(ComposeVariantTest, MatchesScalarByteForByte) {
    const auto [variant, size] = GetParam();
    if (!variant->supported()) GTEST_SKIP() << "this processor lacks " << variant->name;
    for (bool b444 : {false, true}) {
        const Frames frames(size, b444, uint32_t(size.width * 7919 + size.height + b444));
        for (const ColourChoice colour : ColoursAt(size)) {
            for (const Mode& mode : kModes) {
                for (const Layouts& l : LayoutsFor(colour)) {
                    const ComposeInput in = frames.Input(mode, l.layout, l.shift, colour);
                    SCOPED_TRACE(std::string(InfoOf(colour).name) + (b444 ? " 4:4:4 " : " 4:2:0 ") +
                                 mode.name + " " + NameOf(l.layout) + " shift " +
                                 std::to_string(l.shift));
                    const std::vector<uint8_t> expected = Frames::Bitmap(ComposeScalar, in);
                    const std::vector<uint8_t> actual = Frames::Bitmap(variant->compose, in);
                    ASSERT_EQ(FirstDifference(expected, actual, in), "");
                }
            }
        }
    }
}

// Below, at and past the block widths of 16 and 32 pixels, odd and even, and a full HD frame.
constexpr Size kSizes[] = {{1, 1},     {2, 1},     {1, 2},    {1, 5},      {3, 3},  {2, 2},
                           {4, 4},     {15, 3},    {16, 2},   {17, 9},     {31, 5}, {32, 3},
                           {33, 7},    {47, 4},    {63, 3},   {64, 2},     {65, 1}, {96, 6},
                           {176, 144}, {175, 145}, {1921, 3}, {1920, 1080}};

// Every vector variant built in, supported here or not, at every size.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const ComposeVariant& v : ComposeVariants())
        if (v.compose != ComposeScalar)
            for (const Size& size : kSizes)
                cases.push_back({&v, size});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.variant->name) + "_" + std::to_string(info.param.size.width) +
           "x" + std::to_string(info.param.size.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComposeVariantTest, ::testing::ValuesIn(AllCases()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ComposeVariantTest);

// The dispatcher uses the vector forms only for the tables they compute; any other tables are
// looked up as they stand.
TEST(ComposeFrame, MatchesScalarWithTheBuiltinAndWithOtherTables) {
    Frames frames({37, 11}, false, 5);
    for (int changed = 0; changed < 2; ++changed) {
        if (changed) frames.TableUtoB()[200] += 40;
        const ComposeInput in = frames.Input(kModes[0], Layout::Delta, 1);
        EXPECT_EQ(FirstDifference(Frames::Bitmap(ComposeScalar, in),
                                  Frames::Bitmap(ComposeFrame, in), in),
                  "")
            << (changed ? "changed tables" : "standard tables");
    }
}

// The bitmap `compose` makes of `in` a band of rows at a time, the bands cut at `cuts` (rows in
// increasing order; rows past the picture are clamped).
std::vector<uint8_t> BandedBitmap(void (*compose)(const ComposeInput&), ComposeInput in,
                                  const std::vector<int32_t>& cuts) {
    std::vector<uint8_t> bits(in.sizeImage, 0xA5);
    in.bits = bits.data();
    int32_t begin = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        in.rowBegin = begin;
        in.rowEnd = i < cuts.size() ? cuts[i] : in.height;
        compose(in);
        begin = in.rowEnd;
    }
    return bits;
}

// Bands of rows compose to the same bytes as the whole frame, in every variant, whether a band
// starts on the first or the second row of a 4:2:0 chroma pair, holds one row or none, or ends
// past the picture.
TEST(ComposeBands, MatchTheWholeFrameInEveryVariant) {
    const Size sizes[] = {{1, 1}, {17, 9}, {33, 7}, {64, 6}, {175, 145}};
    for (const ComposeVariant& variant : ComposeVariants()) {
        if (!variant.supported()) continue;
        for (const Size& size : sizes) {
            const std::vector<std::vector<int32_t>> splits = {
                {size.height / 2}, {1, 2, 3}, {0, 0, size.height}, {3, 3, 4, size.height + 5}};
            for (bool b444 : {false, true}) {
                const Frames frames(size, b444, uint32_t(size.width + size.height));
                for (const Mode& mode : kModes) {
                    for (const Layouts& l : {Layouts{Layout::Single, 0}, Layouts{Layout::Dual, 0},
                                             Layouts{Layout::Delta, 3}}) {
                        const ComposeInput in = frames.Input(mode, l.layout, l.shift);
                        const std::vector<uint8_t> whole = Frames::Bitmap(variant.compose, in);
                        for (const std::vector<int32_t>& cuts : splits) {
                            SCOPED_TRACE(
                                std::string(variant.name) + " " + std::to_string(size.width) + "x" +
                                std::to_string(size.height) + (b444 ? " 4:4:4 " : " 4:2:0 ") +
                                mode.name + " " + NameOf(l.layout) + " first cut " +
                                std::to_string(cuts[0]));
                            ASSERT_EQ(
                                FirstDifference(whole, BandedBitmap(variant.compose, in, cuts), in),
                                "");
                        }
                    }
                }
            }
        }
    }
}

// A band composes its own rows only: every other byte keeps what it held.
TEST(ComposeBands, WriteOnlyTheirOwnRows) {
    const Frames frames({40, 10}, false, 9);
    for (const Mode& mode : kModes) {
        ComposeInput in = frames.Input(mode, Layout::Delta, 2);
        in.rowBegin = 3;
        in.rowEnd = 7;
        const std::vector<uint8_t> bits = Frames::Bitmap(ComposeFrame, in);
        for (size_t i = 0; i < bits.size(); ++i) {
            const int32_t row = int32_t(i / size_t(in.rowPitch));
            if (row < 3 || row >= 7) {
                ASSERT_EQ(bits[i], 0xA5) << mode.name << " byte " << i;
            }
        }
    }
}

// The shared pool's split of large frames gives the scalar reference's bytes, whole frames and a
// range of rows alike.
TEST(ComposeBands, FramesSplitAcrossThePoolMatchTheReference) {
    for (const Size& size : {Size{1920, 1080}, Size{3840, 2160}, Size{1001, 777}}) {
        const Frames frames(size, false, uint32_t(size.width));
        for (const Layouts& l : {Layouts{Layout::Single, 0}, Layouts{Layout::Delta, 1}}) {
            ComposeInput in = frames.Input(kModes[0], l.layout, l.shift);
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                         NameOf(l.layout));
            ASSERT_EQ(FirstDifference(Frames::Bitmap(ComposeScalar, in),
                                      Frames::Bitmap(ComposeFrameInBands, in), in),
                      "");
            in.rowBegin = 5;
            in.rowEnd = size.height - 100;
            ASSERT_EQ(FirstDifference(Frames::Bitmap(ComposeScalar, in),
                                      Frames::Bitmap(ComposeFrameInBands, in), in),
                      "");
        }
    }
}

} // namespace
