// Layout names and the byte counts of a frame, against the counts FFmpeg writes.
#include "formats/PixelLayout.h"
#include "formats/FrameUnpack.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

// Names and layouts must map one to one: each preset goes from layout to name and back, and no two
// presets may share either, so a new preset that repeats an existing layout or name fails here.
TEST(PixelLayout, EveryPresetConvertsToItsNameAndBack) {
    std::set<std::string> names;
    for (const LayoutPreset& preset : LayoutPresets()) {
        SCOPED_TRACE(preset.name);
        EXPECT_EQ(NameOfLayout(preset.layout), preset.name);
        ASSERT_TRUE(LayoutFromName(preset.name));
        EXPECT_EQ(*LayoutFromName(preset.name), preset.layout);
        names.insert(preset.name);
        // Presets are told apart by address, which relies on both LayoutPresets() calls giving the
        // same stored array.
        for (const LayoutPreset& other : LayoutPresets())
            if (&other != &preset) {
                EXPECT_FALSE(other.layout == preset.layout) << other.name;
            }
    }
    // A set keeps equal names once, so a repeated name would leave it smaller than
    // kLayoutPresetCount.
    EXPECT_EQ(names.size(), size_t(kLayoutPresetCount));
    // Lookup ignores case, while NameOfLayout gives the lower-case form.
    EXPECT_EQ(*LayoutFromName("YUV420P"), kYuv420p);
    EXPECT_EQ(LayoutPresets()[0].layout, kYuv420p);
}

TEST(PixelLayout, PlanarNamesBeyondThePresetsAreUnderstood) {
    const auto l = LayoutFromName("yuv422p12le");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->depth, 12);
    // Chroma shifts are per axis: 4:2:2 halves the width (shift 1) and keeps the full height
    // (shift 0).
    EXPECT_EQ(l->chromaShiftX, 1);
    EXPECT_EQ(l->chromaShiftY, 0);
    EXPECT_EQ(NameOfLayout(*l), "yuv422p12le");
    const auto be = LayoutFromName("gray16be");
    ASSERT_TRUE(be);
    EXPECT_TRUE(be->bigEndian);
    EXPECT_FALSE(be->HasChroma());
    EXPECT_EQ(NameOfLayout(*be), "gray16be");
    // Near misses have to be refused, not rounded to a neighbour: an unknown subsampling, a depth
    // of 17, a byte order on 8-bit samples, a deep name with its byte order absent or misspelt,
    // and p010 in big-endian form.
    for (const char* bad : {"", "yuv", "yuv420", "yuv411p", "yuv420p8le", "yuv420p17le",
                            "yuv420p10", "yuv420p10xe", "nv16", "rgb24", "gray1le", "p010be"})
        EXPECT_FALSE(LayoutFromName(bad)) << bad;
    EXPECT_NE(KnownLayoutNames().find("yuv420p, yuv422p, yuv444p"), std::string::npos);
}

struct FrameBytesCase {
    const char* name;
    int32_t width, height;
    int32_t frameBytes;
};

// The frame sizes of files FFmpeg writes (`ffmpeg ... -pix_fmt NAME -f rawvideo`), odd sizes
// with their rounded-up chroma.
const FrameBytesCase kFrameBytes[] = {
    {"yuv420p", 352, 288, 152064},
    {"yuv420p", 353, 289, 153347},
    {"yv12", 353, 289, 153347},
    {"yuv422p", 353, 289, 204323},
    {"yuv444p", 353, 289, 306051},
    {"gray", 353, 289, 102017},
    {"nv12", 353, 289, 153347},
    {"nv21", 353, 289, 153347},
    {"yuyv422", 353, 289, 204612},
    {"uyvy422", 353, 289, 204612},
    {"yuv420p10le", 353, 289, 306694},
    {"yuv422p10le", 353, 289, 408646},
    {"yuv444p10le", 353, 289, 612102},
    {"yuv420p12le", 353, 289, 306694},
    {"yuv420p16le", 353, 289, 306694},
    {"gray10le", 353, 289, 204034},
    {"p010le", 353, 289, 306694},
    {"yuyv422", 1, 1, 4},
    {"nv12", 1, 1, 3},
    {"p010le", 1920, 1080, 6220800},
};

TEST(PixelLayout, FrameBytesAreThoseFfmpegWrites) {
    for (const FrameBytesCase& c : kFrameBytes) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.width << "x" << c.height);
        // The result of LayoutFromName is dereferenced at once, so each name in the table has to
        // be one it knows. For yuv420p at 353x289 the sum is 102017 luma bytes plus two chroma
        // planes of 177x145, 153347 in all; yuyv422 rounds its row up to 177 pairs of 4 bytes, 708
        // x 289 = 204612.
        const auto g = ComputeLayoutGeometry(*LayoutFromName(c.name), c.width, c.height);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->frameBytes, c.frameBytes);
    }
}

// Every plane of every preset lies inside the frame, at odd sizes too.
TEST(PixelLayout, PlanesLieInsideTheFrame) {
    for (const LayoutPreset& preset : LayoutPresets())
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2},
                                   std::pair{3, 5}, std::pair{353, 289}}) {
            SCOPED_TRACE(testing::Message() << preset.name << " " << w << "x" << h);
            const auto g = ComputeLayoutGeometry(preset.layout, w, h);
            ASSERT_TRUE(g);
            // A layout without chroma has only its first plane to check.
            const int planes = preset.layout.HasChroma() ? 3 : 1;
            for (int p = 0; p < planes; ++p) {
                const PlaneSpan& s = g->planes[p];
                // One past the last byte of the plane's last sample, in 64 bits so that the
                // products cannot overflow. The V plane of yuv420p at 3x5 starts at 21 with rows
                // of 2 bytes: 21 + 2*2 + 1*1 + 1 = 27, exactly the frame size, which is why the
                // check allows equality.
                const int64_t last = int64_t(s.offset) + int64_t(s.height - 1) * s.rowBytes +
                                     int64_t(s.width - 1) * s.step + preset.layout.SampleBytes();
                EXPECT_LE(last, g->frameBytes) << "plane " << p;
                EXPECT_GE(s.offset, 0);
            }
        }
}

// A 16-bit layout doubles the bytes: a size whose 8-bit frame fits may not.
TEST(PixelLayout, SizesBeyond32BitsAreRefusedWithAReason) {
    std::string reason;
    // 32768x32768 is 2^30 luma bytes, 1610612736 with chroma, which fits a signed 32-bit count. At
    // 16 bits it becomes 3221225472, which would fit only an unsigned one and is refused.
    EXPECT_TRUE(ComputeLayoutGeometry(kYuv420p, 32768, 32768, &reason));
    EXPECT_FALSE(ComputeLayoutGeometry(*LayoutFromName("yuv420p16le"), 32768, 32768, &reason));
    EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
    // 20000 x 20000 x 3 samples x 2 bytes = 2400000000, again between the signed and the unsigned
    // limit.
    EXPECT_FALSE(ComputeLayoutGeometry(*LayoutFromName("yuv444p10le"), 20000, 20000, &reason));
    // Here even rounding the chroma width up, w + 1, would overflow 32-bit arithmetic.
    EXPECT_FALSE(ComputeLayoutGeometry(kYuv420p, INT32_MAX, INT32_MAX, &reason));
    EXPECT_FALSE(ComputeLayoutGeometry(kYuv420p, 0, 5, &reason));
    EXPECT_NE(reason.find("not positive"), std::string::npos) << reason;
}

// The top 8 bits, rounded to nearest, limited to 255; values past the depth's maximum are
// limited, never wrapped.
TEST(FrameUnpack, DeepSamplesRoundToTheirTopBitsAndAreLimited) {
    struct Case {
        const char* layout;
        uint16_t word;
        uint8_t shown;
        uint16_t native;
    };
    // Ten bits are shown as (v + 2) >> 2: 1 gives 0, 2 gives 1, 513 gives 515 >> 2 = 128. 1023
    // would give 256 and is limited to 255. Words above 1023 are limited before they are stored as
    // native too, so 1024 and 65535 both keep 1023.
    const Case cases[] = {
        {"gray10le", 0, 0, 0},
        {"gray10le", 1, 0, 1},
        {"gray10le", 2, 1, 2},
        {"gray10le", 513, 128, 513},
        {"gray10le", 1021, 255, 1021},
        {"gray10le", 1023, 255, 1023},
        {"gray10le", 1024, 255, 1023},
        {"gray10le", 65535, 255, 1023},
        {"gray16be", 0x8000, 0x80, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.word);
        const PixelLayout layout = *LayoutFromName(c.layout);
        const auto g = ComputeLayoutGeometry(layout, 1, 1);
        // The word is split by hand in the layout's byte order, so the test does not depend on the
        // byte order of the machine.
        const uint8_t file[2] = {uint8_t(layout.bigEndian ? c.word >> 8 : c.word & 255),
                                 uint8_t(layout.bigEndian ? c.word & 255 : c.word >> 8)};
        // Luma starts at 7, a value no case expects, so a sample left unwritten is noticed. The
        // chroma bytes start at the neutral 128 that is checked after unpacking.
        uint8_t shown[3] = {7, 128, 128};
        uint16_t native[3] = {};
        UnpackTarget target;
        target.shown = shown;
        target.geometry = *ComputePlanarGeometry(1, 1, false);
        target.native = native;
        UnpackFrame(layout, *g, file, target);
        EXPECT_EQ(shown[0], c.shown);
        EXPECT_EQ(native[0], c.native);
        EXPECT_EQ(shown[1], 128); // no chroma: the shown planes stay neutral
    }
}

// p010le keeps ten bits at the top of each word: shifted down by 6, the low bits ignored.
TEST(FrameUnpack, P010WordsAreShiftedDown) {
    const PixelLayout layout = *LayoutFromName("p010le");
    const auto g = ComputeLayoutGeometry(layout, 2, 2);
    ASSERT_EQ(g->frameBytes, 12);
    // Four Y words, then one U and V pair. With a single pair the interleaved order equals the
    // planar one, so input and output share the index i. 0x003F has only ignored low bits and
    // gives 0; 100 << 6 | 0x3F still gives 100, shown as 102 >> 2 = 25.
    const uint16_t words[6] = {0xFFC0, 0x003F, 513 << 6, 2 << 6, 100 << 6 | 0x3F, 900 << 6};
    uint8_t file[12];
    for (int i = 0; i < 6; ++i) {
        file[2 * i] = uint8_t(words[i] & 255);
        file[2 * i + 1] = uint8_t(words[i] >> 8);
    }
    uint8_t shown[6] = {};
    uint16_t native[6] = {};
    UnpackTarget target;
    target.shown = shown;
    target.geometry = *ComputePlanarGeometry(2, 2, false);
    target.native = native;
    UnpackFrame(layout, *g, file, target);
    const uint8_t expectedShown[6] = {255, 0, 128, 1, 25, 225};
    const uint16_t expectedNative[6] = {1023, 0, 513, 2, 100, 900};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown[i], expectedShown[i]) << i;
        EXPECT_EQ(native[i], expectedNative[i]) << i;
    }
}

} // namespace
