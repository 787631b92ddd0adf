// The display modes as the user switches them: zoom, two clips side by side, the difference of
// the two, luminance only.
#include "tests/e2e/ViewerFixture.h"

namespace {

// ExpectPicture retries until the screen matches, so nothing needs to wait for the redraw after a
// key. At zoom 2 each clip pixel must fill a 2x2 block, and the whole enlarged picture must lie
// within the view's client area, which is how the window making room is checked.
TEST_F(ViewerWindow, ZDoublesEveryPixelAndTheWindowMakesRoomForIt) {
    const auto clip = WriteClip("clip.yuv", 3, 0);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "clip.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "clip.yuv"; }, "the clip");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1");

    viewer.Key("z");
    viewer.ExpectPicture(Picture(clip, 1), 2, "the doubled picture after z");
    viewer.Key("z");
    viewer.ExpectPicture(Picture(clip, 1), 1, "the picture at 1:1 after a second z");
}

// The clips are written before the test body starts a viewer, and their bytes stay in members
// because the PictureRequest built in Pair points at them.
class TwoClips : public ViewerWindow {
protected:
    void SetUp() override {
        m_left = WriteClip("a.yuv", 4, 0);
        m_right = WriteClip("b.yuv", 4, 3);
    }
    // Gives the expected screen content for one frame of both clips: the two side by side, or
    // their difference when delta is true.
    Image Pair(int frame, bool delta, int deltaScale = 1) const {
        PictureRequest r{kClipWidth, kClipHeight};
        r.primary = &m_left;
        r.dual = &m_right;
        r.frame = frame;
        r.delta = delta;
        r.deltaScale = deltaScale;
        return EnginePicture(r);
    }
    std::vector<uint8_t> m_left, m_right;
};

// The steps build on each other: delta mode stays on from the menu click, and from the Right key
// onwards the expected frame is 2.
TEST_F(TwoClips, ShowSideBySideAndTheirScaledDifferenceInDeltaMode) {
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "a.yuv", "b.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "a.yuv  /  b.yuv"; },
                   "both names in the caption");
    viewer.ExpectPicture(Pair(1, false), 1, "the two pictures side by side");

    viewer.ClickMenu("&View", "D&elta mode");
    viewer.ExpectPicture(Pair(1, true), 1, "the delta picture");

    // Stepping keeps the mode: both clips move on together.
    viewer.Key("Right");
    viewer.WaitFor([](const ViewerState& s) { return FrameIs(s, "0002"); }, "frame 0002");
    viewer.ExpectPicture(Pair(2, true), 1, "the delta picture of frame 2");

    // The scale is picked from the dialog's list, by its first character.
    viewer.ClickButton("D&elta scale...");
    // The condition asks for a field as well as the dialog, because front() below needs a
    // non-empty list.
    const ViewerState dialog = viewer.WaitFor(
        [](const ViewerState& s) { return s.modal && !s.fields.empty(); }, "the scale dialog");
    EXPECT_EQ(dialog.modalTitle, "Set delta mode scale factor");
    const Widget& list = dialog.fields.front();
    viewer.Click(list.rect.CentreX(), list.rect.CentreY());
    viewer.Type("8");
    // This Return settles the choice in the list. The wait that follows requires the dialog to be
    // still open and showing 8, and a second Return then accepts the dialog.
    viewer.Key("Return");
    viewer.WaitFor(
        [](const ViewerState& s) {
            return s.modal && !s.fields.empty() && s.fields[0].text == "8";
        },
        "8 chosen in the list");
    viewer.Key("Return");
    viewer.ExpectPicture(Pair(2, true, 8), 1, "the difference times 8");

    viewer.ClickButton("D&elta mode");
    viewer.ExpectPicture(Pair(2, false), 1, "side by side again after the Delta button");
}

// The same menu entry is clicked twice, so the test covers both directions of the switch.
TEST_F(ViewerWindow, ViewUVOffShowsTheLuminanceOnly) {
    const auto clip = WriteClip("clip.yuv", 3, 1);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "clip.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "clip.yuv"; }, "the clip");

    viewer.ClickMenu("&View", "View &U/V");
    PictureRequest lumaOnly{kClipWidth, kClipHeight};
    lumaOnly.primary = &clip;
    lumaOnly.showUV = false;
    viewer.ExpectPicture(EnginePicture(lumaOnly), 1, "luminance only");

    viewer.ClickMenu("&View", "View &U/V");
    viewer.ExpectPicture(Picture(clip, 1), 1, "colour again after a second View U/V");
}

} // namespace
