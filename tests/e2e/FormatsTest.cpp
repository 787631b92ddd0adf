// A clip whose name carries its size and layout, opened in the real window over a different
// stored size.
#include "tests/e2e/ViewerFixture.h"

namespace {

// The same frames as yuv420p, laid out as nv12: the Y plane, then U and V interleaved.
std::vector<uint8_t> AsNv12(const std::vector<uint8_t>& clip, int w, int h) {
    const size_t luma = size_t(w) * size_t(h), chroma = luma / 4, frame = luma + 2 * chroma;
    std::vector<uint8_t> out;
    for (size_t f = 0; f + frame <= clip.size(); f += frame) {
        out.insert(out.end(), clip.begin() + long(f), clip.begin() + long(f + luma));
        for (size_t i = 0; i < chroma; ++i) {
            out.push_back(clip[f + luma + i]);
            out.push_back(clip[f + luma + chroma + i]);
        }
    }
    return out;
}

TEST_F(ViewerWindow, OpensAClipAtTheSizeAndLayoutItsNameCarries) {
    {
        // 352x288 becomes the stored size.
        Viewer first(m_server, m_dir, {"352", "288"});
        first.WaitFor([](const ViewerState& s) { return !s.title.empty(); }, "the empty viewer");
    }
    const std::vector<uint8_t> clip = MakeClip(kClipWidth, kClipHeight, 3, 5);
    m_dir.Write("clip_176x144_nv12.yuv", AsNv12(clip, kClipWidth, kClipHeight));
    Viewer viewer(m_server, m_dir, {"clip_176x144_nv12.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "clip_176x144_nv12.yuv"; },
                   "the clip's name in the caption");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1 of the nv12 clip at 176x144");
    viewer.Key("Right");
    viewer.WaitFor([](const ViewerState& s) { return FrameIs(s, "0002"); }, "frame 0002");
    viewer.ExpectPicture(Picture(clip, 2), 1, "frame 2 after Right");
}

} // namespace
