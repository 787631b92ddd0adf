// Files FFmpeg writes in every layout, read by the engine: the shown 8-bit frame of each equals
// what the rules make of the same source frames written as 8-bit planar, and the native samples
// of deeper layouts are the source's values.
#include "FfmpegSupport.h"

#include "engine/VidSeq.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* layout;    // as the viewer names it
    const char* reference; // the 8-bit planar form it is compared with
    const char* source;    // what FFmpeg converts from, when not the reference
    int nativeShift;       // native sample = reference sample << shift; -1: not checked
    // FFmpeg's converter leaves the last pixel of an odd-width row zero (the last pair of yuyv422
    // and uyvy422; p010le's chroma at width 1): that column is not compared there.
    bool oddLastColumnUnwritten = false;
};

// FFmpeg widens 8-bit yuv to 10, 12 and 16 bits by a plain shift, which the shown rounding undoes.
// p010le is written from yuv420p10le; gray and gray10le are the Y plane of yuv420p and
// yuv420p10le taken out as it is (FFmpeg's own conversion to gray would expand the range).
const LayoutCase kCases[] = {
    {"yuv420p", "yuv420p", nullptr, -1},       {"yuv422p", "yuv422p", nullptr, -1},
    {"yuv444p", "yuv444p", nullptr, -1},       {"gray", "yuv420p", nullptr, -1},
    {"yv12", "yuv420p", nullptr, -1},          {"nv12", "yuv420p", nullptr, -1},
    {"nv21", "yuv420p", nullptr, -1},          {"yuyv422", "yuv422p", nullptr, -1, true},
    {"uyvy422", "yuv422p", nullptr, -1, true}, {"yuv420p10le", "yuv420p", nullptr, 2},
    {"yuv422p10le", "yuv422p", nullptr, 2},    {"yuv444p10le", "yuv444p", nullptr, 2},
    {"yuv420p12le", "yuv420p", nullptr, 4},    {"yuv420p16le", "yuv420p", nullptr, 8},
    {"gray10le", "yuv420p", "yuv420p10le", 2}, {"p010le", "yuv420p", "yuv420p10le", 2, true},
};

// The reference frame as the viewer shows it: 4:2:2 chroma repeated for both columns it covers
// (4:4:4 shown); a luminance-only layout has neutral chroma.
std::vector<uint8_t> ShownReference(const uint8_t* ref, const std::string& refFmt, int w, int h,
                                    bool gray) {
    const size_t luma = size_t(w) * size_t(h);
    std::vector<uint8_t> shown(ref, ref + luma);
    if (refFmt == "yuv420p") {
        const size_t chroma = size_t((w + 1) / 2) * size_t((h + 1) / 2);
        if (gray)
            shown.resize(luma + 2 * chroma, 128);
        else
            shown.insert(shown.end(), ref + luma, ref + luma + 2 * chroma);
        return shown;
    }
    const int cw = refFmt == "yuv422p" ? (w + 1) / 2 : w;
    for (int p = 0; p < 2; ++p) {
        const uint8_t* plane = ref + luma + size_t(p) * size_t(cw) * size_t(h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                shown.push_back(plane[size_t(y) * size_t(cw) + size_t(cw == w ? x : x / 2)]);
    }
    return shown;
}

size_t ReferenceFrameBytes(const std::string& refFmt, int w, int h) {
    const size_t luma = size_t(w) * size_t(h);
    if (refFmt == "yuv420p") return luma + 2 * size_t((w + 1) / 2) * size_t((h + 1) / 2);
    if (refFmt == "yuv422p") return luma + 2 * size_t((w + 1) / 2) * size_t(h);
    return 3 * luma;
}

// yv12 has no FFmpeg name: it is yuv420p with the V plane first.
void SwapChromaPlanes(std::vector<uint8_t>& clip, int w, int h) {
    const size_t luma = size_t(w) * size_t(h), chroma = size_t((w + 1) / 2) * size_t((h + 1) / 2);
    const size_t frame = luma + 2 * chroma;
    for (size_t f = 0; f + frame <= clip.size(); f += frame)
        std::swap_ranges(clip.begin() + long(f + luma), clip.begin() + long(f + luma + chroma),
                         clip.begin() + long(f + luma + chroma));
}

// Every clip of kCases at w x h in `dir`: the references first, then each layout converted from
// its source, one FFmpeg run per source.
bool WriteClips(const TempDir& dir, int w, int h, int frames) {
    std::vector<ClipOutput> references;
    for (const char* ref : {"yuv420p", "yuv422p", "yuv444p"})
        references.push_back({dir.File(std::string(ref) + ".ref"), ref, ""});
    if (!WriteTestClips(w, h, frames, references)) return false;
    for (const char* from : {"yuv420p", "yuv422p", "yuv444p", "yuv420p10le"}) {
        std::vector<ClipOutput> outputs;
        for (const LayoutCase& c : kCases) {
            if (std::string(c.source ? c.source : c.reference) != from) continue;
            const std::string layout = c.layout;
            const bool yv12 = layout == "yv12";
            const bool gray = layout.starts_with("gray");
            outputs.push_back({dir.File(layout + ".yuv"), yv12 ? "yuv420p" : layout,
                               gray ? "extractplanes=y" : ""});
        }
        const bool deep = std::string(from) == "yuv420p10le";
        const std::string input =
            deep ? dir.File("yuv420p10le.yuv") : dir.File(std::string(from) + ".ref");
        if (!ConvertClip(input, from, w, h, outputs)) return false;
    }
    std::vector<uint8_t> yv12 = ReadBytes(dir.File("yv12.yuv"));
    SwapChromaPlanes(yv12, w, h);
    dir.Write("yv12.yuv", yv12);
    return true;
}

class LayoutFilesTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(LayoutFilesTest, EveryLayoutShowsTheReferencePicture) {
    const auto [w, h] = GetParam();
    constexpr int kFrames = 2;
    TempDir dir;
    ASSERT_TRUE(WriteClips(dir, w, h, kFrames));
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << w << "x" << h);
        const std::string ref = dir.File(std::string(c.reference) + ".ref");
        const std::string clip = dir.File(std::string(c.layout) + ".yuv");
        const bool gray = std::string(c.layout).starts_with("gray");

        CVidSeq seq;
        seq.SetLayout(*LayoutFromName(c.layout));
        seq.m_nReqWidth = w;
        seq.m_nReqHeight = h;
        seq.ApplyGeometry();
        CFile file;
        ASSERT_TRUE(file.Open(clip, CFile::kSequenceOpenFlags));
        ASSERT_EQ(file.GetLength(), uint64_t(seq.m_nFrameBytes) * kFrames);
        seq.m_pFile = &file;
        const std::vector<uint8_t> refBytes = ReadBytes(ref);
        const size_t refFrame = ReferenceFrameBytes(c.reference, w, h);
        ASSERT_EQ(refBytes.size(), refFrame * kFrames);
        for (int f = 0; f < kFrames; ++f) {
            ASSERT_EQ(seq.ReadFrame(), uint32_t(seq.m_nFrameBytes));
            const uint8_t* refFrameBytes = refBytes.data() + size_t(f) * refFrame;
            const auto expected = ShownReference(refFrameBytes, c.reference, w, h, gray);
            const FrameSamples view = seq.PrimarySamples();
            ASSERT_TRUE(view);
            const bool skipLast = c.oddLastColumnUnwritten && (w & 1);
            std::vector<uint8_t> shown(view.shown[0], view.shown[0] + expected.size());
            auto compared = expected;
            if (skipLast)
                for (int p = 0; p < 3; ++p) {
                    const int pw = p ? view.shownChromaWidth : w;
                    const int ph = p ? view.shownChromaHeight : h;
                    const size_t start =
                        p ? size_t(w) * size_t(h) + size_t(p - 1) * size_t(pw) * size_t(ph) : 0;
                    for (int y = 0; y < ph; ++y)
                        shown[start + size_t(y) * size_t(pw) + size_t(pw - 1)] =
                            compared[start + size_t(y) * size_t(pw) + size_t(pw - 1)] = 0;
                }
            ASSERT_EQ(shown, compared) << "frame " << f + 1;
            if (c.nativeShift < 0) {
                EXPECT_EQ(view.native[0], nullptr);
                continue;
            }
            ASSERT_NE(view.native[0], nullptr);
            const int planes = gray ? 1 : 3;
            const size_t luma = size_t(w) * size_t(h);
            const size_t refChroma = (refFrame - luma) / 2;
            for (int p = 0; p < planes; ++p) {
                const int pw = p ? view.chromaWidth : w, ph = p ? view.chromaHeight : h;
                const uint8_t* refPlane = refFrameBytes + (p ? luma + (p - 1) * refChroma : 0);
                for (int y = 0; y < ph; ++y)
                    for (int x = 0; x < pw - (skipLast ? 1 : 0); ++x)
                        ASSERT_EQ(view.native[p][size_t(y) * size_t(view.nativeStride[p]) + x],
                                  refPlane[size_t(y) * size_t(pw) + size_t(x)] << c.nativeShift)
                            << "plane " << p << " at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutFilesTest,
                         testing::Values(std::pair{64, 48}, std::pair{33, 17}, std::pair{1, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
