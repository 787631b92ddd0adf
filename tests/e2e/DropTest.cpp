// Files dropped onto the window by another X client, as a file manager drops them.
#include "tests/e2e/ViewerFixture.h"
#include "tests/e2e/XdndSource.h"

namespace {

class DroppedFiles : public ViewerWindow {
protected:
    // Drops `file` at (x, y) inside the view, measured from its outer corner.
    void DropAt(Viewer& viewer, int x, int y, const std::string& file) {
        // The state is read afresh for each drop, since opening a clip may have moved or resized
        // the window or its view.
        const ViewerState s = viewer.WaitForWindow();
        // DropFiles takes screen coordinates, so the window's origin and the view's offset are
        // added: a window at 100 with its view at 10 turns x = 40 into 150. An empty string means
        // that the drop succeeded.
        EXPECT_EQ(DropFiles(m_server.Display(), s.windowId, s.window.x + s.view.x + x,
                            s.window.y + s.view.y + y, {m_dir.File(file)}),
                  "");
    }
    static Image Pair(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right) {
        PictureRequest r{kClipWidth, kClipHeight};
        r.primary = &left;
        r.dual = &right;
        return EnginePicture(r);
    }
};

TEST_F(DroppedFiles, AFileDroppedFromAnotherClientOpensThroughTheFrameworkAndJoinsTheRecentFiles) {
    const auto clip = WriteClip("dropped.yuv", 3, 1);
    Viewer viewer(m_server, m_dir, {"176", "144", "25"});
    DropAt(viewer, 40, 40, "dropped.yuv");
    viewer.WaitFor([](const ViewerState& s) { return s.title == "dropped.yuv"; },
                   "the dropped clip in the caption");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1 of the dropped clip");
    // The framework's open records the file: the File menu offers it again.
    viewer.ClickMenu("&File", "&1 dropped.yuv");
}

// The drops accumulate: c takes the place of b, then d that of a. Each wait names both clips, so
// it also proves that the other side was left alone.
TEST_F(DroppedFiles, OnTheRightPictureReplaceTheRightClipAndElsewhereTheLeftOne) {
    const auto a = WriteClip("a.yuv", 2, 0);
    const auto b = WriteClip("b.yuv", 2, 3);
    const auto c = WriteClip("c.yuv", 2, 5);
    const auto d = WriteClip("d.yuv", 2, 7);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "a.yuv", "b.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "a.yuv  /  b.yuv"; }, "the pair");
    viewer.ExpectPicture(Pair(a, b), 1, "a and b side by side");

    // The left picture starts 5 pixels inside the view, so this point lies 40 pixels past its
    // right edge. For a clip 176 wide that is x = 221, while the left picture ends at 181.
    DropAt(viewer, 5 + kClipWidth + 40, 40, "c.yuv");
    viewer.WaitFor([](const ViewerState& s) { return s.title == "a.yuv  /  c.yuv"; },
                   "c as the right-hand clip");
    viewer.ExpectPicture(Pair(a, c), 1, "a and c side by side");

    DropAt(viewer, 40, 40, "d.yuv");
    viewer.WaitFor([](const ViewerState& s) { return s.title == "d.yuv  /  c.yuv"; },
                   "d as the left-hand clip");
    viewer.ExpectPicture(Pair(d, c), 1, "d and c side by side");
}

} // namespace
