// Every row converter of the unpacking gives the bytes of the scalar one, in every layout and both
// shown forms, at sizes that leave every kind of tail, with samples above the depth's maximum; and
// the scalar one gives what the sample rules say pixel by pixel, at a size unpacked in bands.
#include "formats/UnpackVariants.h"
#include "formats/FrameUnpack.h"
#include "formats/FrameUnpacker.h"
#include "formats/PixelLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The presets, and big-endian and 9- to 16-bit forms that no preset has.
std::vector<std::string> LayoutNames() {
    std::vector<std::string> names;
    for (const LayoutPreset& preset : LayoutPresets())
        names.emplace_back(preset.name);
    for (const char* more : {"gray16be", "yuv422p12be", "yuv444p9be", "yuv420p14le", "gray12le"})
        names.emplace_back(more);
    return names;
}

// A frame of mixed words: half of them anything (most above a deep layout's maximum), half
// within the depth, so that both the limit and the rounding are met.
std::vector<uint8_t> MixedFrame(const PixelLayout& layout, int32_t bytes, uint32_t seed) {
    std::vector<uint8_t> frame(size_t(bytes) + 1);
    uint32_t x = seed * 2654435761u + 1;
    const uint32_t down = layout.highBits ? 16u - layout.depth : 0u;
    for (size_t i = 0; i + 1 < frame.size(); i += 2) {
        x = x * 1103515245u + 12345;
        uint32_t word = x >> 16;
        if (layout.depth > 8 && (x & 0x100)) word = (word % (layout.MaxSample() + 1)) << down;
        frame[i] = uint8_t(layout.bigEndian ? word >> 8 : word);
        frame[i + 1] = uint8_t(layout.bigEndian ? word : word >> 8);
    }
    frame.resize(size_t(bytes));
    return frame;
}

struct Unpacked {
    std::vector<uint8_t> shown;
    std::vector<uint16_t> native;
};

Unpacked Unpack(const UnpackVariant& variant, const PixelLayout& layout, const LayoutGeometry& g,
                const std::vector<uint8_t>& frame, bool b444, bool keepNative) {
    const PlanarGeometry planar = *ComputePlanarGeometry(g.width, g.height, b444);
    Unpacked result{std::vector<uint8_t>(size_t(planar.frameBytes), 0x5A),
                    std::vector<uint16_t>(keepNative ? size_t(NativeSamples(g)) : 0, 0x5A5A)};
    UnpackTarget target;
    target.shown = result.shown.data();
    target.geometry = planar;
    target.native = keepNative ? result.native.data() : nullptr;
    UnpackFrameWith(variant, layout, g, frame.data(), target);
    return result;
}

// A sample as the rules of formats/FrameUnpack.h make it: the native value, limited.
uint32_t NativeAt(const PixelLayout& layout, const PlaneSpan& span, const uint8_t* frame, int32_t x,
                  int32_t y) {
    const uint8_t* s =
        frame + span.offset + ptrdiff_t(y) * span.rowBytes + ptrdiff_t(x) * span.step;
    if (layout.depth == 8) return s[0];
    const uint32_t word = layout.bigEndian ? (s[0] << 8 | s[1]) : (s[1] << 8 | s[0]);
    return std::min<uint32_t>(word >> (layout.highBits ? 16 - layout.depth : 0),
                              layout.MaxSample());
}

uint8_t ShownOf(const PixelLayout& layout, uint32_t v) {
    if (layout.depth == 8) return uint8_t(v);
    const int32_t d = layout.depth;
    return uint8_t(std::min<uint32_t>(255, (v + (1u << (d - 9))) >> (d - 8)));
}

// Every shown byte, and every native value where they were kept, against NativeAt, pixel by
// pixel.
void ExpectAsTheRulesSay(const PixelLayout& layout, const LayoutGeometry& g,
                         const std::vector<uint8_t>& frame, bool b444, const Unpacked& u) {
    const PlanarGeometry planar = *ComputePlanarGeometry(g.width, g.height, b444);
    size_t native = 0;
    for (int p = 0; p < (layout.HasChroma() ? 3 : 1); ++p) {
        const PlaneSpan& span = g.planes[p];
        for (int32_t y = 0; y < span.height && !u.native.empty(); ++y)
            for (int32_t x = 0; x < span.width; ++x, ++native)
                ASSERT_EQ(u.native[native], NativeAt(layout, span, frame.data(), x, y))
                    << "plane " << p << " at " << x << "," << y;
        const int32_t w = p ? planar.chromaWidth : g.width, h = p ? planar.chromaHeight : g.height;
        // A shown 4:4:4 chroma plane repeats a subsampled sample over the pixels it covers.
        const int sx = p && b444 ? layout.chromaShiftX : 0,
                  sy = p && b444 ? layout.chromaShiftY : 0;
        const uint8_t* shown =
            u.shown.data() + (p ? planar.lumaBytes + size_t(p - 1) * planar.chromaBytes : 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(shown[size_t(y) * w + x],
                          ShownOf(layout, NativeAt(layout, span, frame.data(), x >> sx, y >> sy)))
                    << "plane " << p << " at " << x << "," << y;
    }
}

struct Size {
    int32_t width, height;
};

// Tails of every length below a 32-sample block, in luma and chroma, odd heights, and one pixel.
constexpr Size kSizes[] = {{1, 1},  {2, 2},  {3, 5},   {31, 3},  {33, 4}, {64, 2},
                           {65, 3}, {97, 7}, {130, 9}, {191, 1}, {258, 5}};

TEST(UnpackVariants, EveryVectorFormGivesTheScalarFormsBytes) {
    const UnpackVariant& scalar = UnpackVariants()[0];
    ASSERT_STREQ(scalar.name, "scalar");
    for (const UnpackVariant& variant : UnpackVariants()) {
        if (&variant == &scalar || !variant.supported()) continue;
        for (const std::string& name : LayoutNames()) {
            const PixelLayout layout = *LayoutFromName(name);
            for (const Size& s : kSizes) {
                const LayoutGeometry g = *ComputeLayoutGeometry(layout, s.width, s.height);
                const std::vector<uint8_t> frame = MixedFrame(layout, g.frameBytes, s.width);
                for (const bool b444 : {true, false}) {
                    if (!b444 && !ShownAs420(layout)) continue;
                    for (const bool keepNative : {true, false}) {
                        if (keepNative && layout.depth == 8) continue;
                        SCOPED_TRACE(testing::Message()
                                     << variant.name << " " << name << " " << s.width << "x"
                                     << s.height << (b444 ? " 4:4:4" : " 4:2:0")
                                     << (keepNative ? " native" : ""));
                        const Unpacked expected =
                            Unpack(scalar, layout, g, frame, b444, keepNative);
                        const Unpacked got = Unpack(variant, layout, g, frame, b444, keepNative);
                        EXPECT_EQ(got.shown, expected.shown);
                        EXPECT_EQ(got.native, expected.native);
                    }
                }
            }
        }
    }
}

// A frame stored as its native planes, unpacked where it lies, in every variant: the shown bytes
// and the limited values are those of the same frame unpacked from a buffer of its own.
TEST(UnpackVariants, AFrameUnpackedInPlaceGivesTheSameFrame) {
    const UnpackVariant& scalar = UnpackVariants()[0];
    for (const UnpackVariant& variant : UnpackVariants()) {
        if (!variant.supported()) continue;
        for (const std::string& name : LayoutNames()) {
            const PixelLayout layout = *LayoutFromName(name);
            if (!NativeIsStored(layout)) continue;
            for (const Size& s : {Size{33, 5}, Size{723, 483}}) {
                SCOPED_TRACE(testing::Message()
                             << variant.name << " " << name << " " << s.width << "x" << s.height);
                const LayoutGeometry g = *ComputeLayoutGeometry(layout, s.width, s.height);
                const std::vector<uint8_t> frame = MixedFrame(layout, g.frameBytes, 3);
                const bool b444 = !ShownAs420(layout);
                const Unpacked expected = Unpack(scalar, layout, g, frame, b444, true);
                std::vector<uint16_t> native(size_t(NativeSamples(g)));
                ASSERT_EQ(native.size() * 2, frame.size());
                std::memcpy(native.data(), frame.data(), frame.size());
                std::vector<uint8_t> shown(expected.shown.size(), 0x5A);
                UnpackTarget target;
                target.shown = shown.data();
                target.geometry = *ComputePlanarGeometry(g.width, g.height, b444);
                target.native = native.data();
                UnpackFrameWith(variant, layout, g, reinterpret_cast<uint8_t*>(native.data()),
                                target);
                EXPECT_EQ(shown, expected.shown);
                EXPECT_EQ(native, expected.native);
            }
        }
    }
}

// The stored rows of a frame, row edge to row edge: every byte lies in exactly one row, and a row
// of one byte's edges is the row of any other byte in it.
void ExpectRowEdgesTileTheFrame(const CFrameUnpacker& unpacker) {
    const uint32_t bytes = unpacker.FrameBytes();
    EXPECT_EQ(unpacker.RowEdge(0), 0u);
    EXPECT_EQ(unpacker.RowEdge(bytes), bytes);
    EXPECT_EQ(unpacker.NextRowEdge(bytes), bytes);
    uint32_t edge = 0;
    for (uint32_t at = 0; at < bytes; ++at) {
        if (at == unpacker.NextRowEdge(edge)) edge = at;
        ASSERT_EQ(unpacker.RowEdge(at), edge) << "byte " << at;
        ASSERT_GT(unpacker.NextRowEdge(at), at) << "byte " << at;
    }
    EXPECT_EQ(unpacker.NextRowEdge(edge), bytes);
}

// A frame unpacked in parts of whole stored rows, each from a buffer of its own at an odd address
// as a part read to a scratch place is, and in any order, gives the bytes of the frame unpacked
// at once: parts of one row, of rows crossing from one plane into the next, and of the whole
// frame. Native planes stored as the frame are unpacked where they lie, part by part.
TEST(UnpackVariants, AFrameUnpackedInPartsGivesTheWholeFrame) {
    const UnpackVariant& variant = FastestUnpack();
    for (const std::string& name : LayoutNames()) {
        const PixelLayout layout = *LayoutFromName(name);
        for (const Size& s : {Size{1, 1}, Size{3, 5}, Size{33, 4}, Size{97, 7}}) {
            const LayoutGeometry g = *ComputeLayoutGeometry(layout, s.width, s.height);
            const std::vector<uint8_t> frame = MixedFrame(layout, g.frameBytes, 11);
            const bool b444 = !ShownAs420(layout);
            const bool keepNative = layout.depth > 8;
            const Unpacked expected = Unpack(variant, layout, g, frame, b444, keepNative);
            for (const uint32_t partBytes : {1u, 50u, 333u, uint32_t(g.frameBytes)}) {
                SCOPED_TRACE(testing::Message() << name << " " << s.width << "x" << s.height
                                                << " parts of " << partBytes);
                Unpacked got{std::vector<uint8_t>(expected.shown.size(), 0x5A),
                             std::vector<uint16_t>(expected.native.size(), 0x5A5A)};
                UnpackTarget target;
                target.shown = got.shown.data();
                target.geometry = *ComputePlanarGeometry(g.width, g.height, b444);
                target.native = keepNative ? got.native.data() : nullptr;
                const bool inPlace = NativeIsStored(layout);
                if (inPlace) std::memcpy(got.native.data(), frame.data(), frame.size());
                const uint8_t* stored =
                    inPlace ? reinterpret_cast<const uint8_t*>(got.native.data()) : frame.data();
                const CFrameUnpacker unpacker(variant, layout, g, stored, target);
                EXPECT_EQ(unpacker.PassesThrough(), !inPlace);
                if (partBytes == 1) ExpectRowEdgesTileTheFrame(unpacker);
                // Parts from the end of the frame back to its start.
                std::vector<uint8_t> scratch;
                for (uint32_t end = unpacker.FrameBytes(); end > 0;) {
                    const uint32_t begin = unpacker.RowEdge(end - std::min(end, partBytes));
                    if (inPlace) {
                        unpacker.UnpackPart(begin, end, stored + begin);
                    } else {
                        scratch.assign(1, 0xEE);
                        scratch.insert(scratch.end(), stored + begin, stored + end);
                        unpacker.UnpackPart(begin, end, scratch.data() + 1);
                    }
                    end = begin;
                }
                EXPECT_EQ(got.shown, expected.shown);
                EXPECT_EQ(got.native, expected.native);
            }
        }
    }
}

// The scalar form against the rules, at small sizes and at one large enough for bands of rows.
TEST(UnpackVariants, TheScalarFormFollowsTheSampleRules) {
    const UnpackVariant& scalar = UnpackVariants()[0];
    for (const std::string& name : LayoutNames()) {
        const PixelLayout layout = *LayoutFromName(name);
        for (const Size& s : {Size{1, 1}, Size{33, 5}, Size{723, 483}}) {
            const LayoutGeometry g = *ComputeLayoutGeometry(layout, s.width, s.height);
            const std::vector<uint8_t> frame = MixedFrame(layout, g.frameBytes, 7);
            for (const bool b444 : {true, false}) {
                if (!b444 && !ShownAs420(layout)) continue;
                SCOPED_TRACE(testing::Message() << name << " " << s.width << "x" << s.height
                                                << (b444 ? " 4:4:4" : " 4:2:0"));
                const Unpacked u = Unpack(scalar, layout, g, frame, b444, layout.depth > 8);
                ExpectAsTheRulesSay(layout, g, frame, b444, u);
            }
        }
    }
}

} // namespace
