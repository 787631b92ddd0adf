// Opening a clip and moving through it with the keys, as a user does.
#include "tests/e2e/ViewerFixture.h"

#include <algorithm>

namespace {

// Each step waits for the frame pane first and compares pixels second, so a key that was not
// handled is told apart from a wrong picture. Going back to frame 1 is compared in full as well,
// since the pane could be right over a stale picture.
TEST_F(ViewerWindow, StepsForwardAndBackWithTheArrowKeys) {
    const auto clip = WriteClip("clip.yuv", 5, 0);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "clip.yuv"});
    ViewerState s = viewer.WaitFor([](const ViewerState& s) { return s.title == "clip.yuv"; },
                                   "the clip's name in the caption");
    EXPECT_EQ(s.Pane(1), "0001");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1 after start-up");

    viewer.Key("Right");
    viewer.WaitFor([](const ViewerState& s) { return FrameIs(s, "0002"); }, "frame 0002");
    viewer.ExpectPicture(Picture(clip, 2), 1, "frame 2 after Right");

    viewer.Key("Left");
    viewer.WaitFor([](const ViewerState& s) { return FrameIs(s, "0001"); }, "frame 0001");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1 after Left");
}

TEST_F(ViewerWindow, GoesToTheFrameTypedIntoTheGoToDialog) {
    const auto clip = WriteClip("clip.yuv", 6, 0);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "clip.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "clip.yuv"; }, "the clip");

    viewer.Key("g");
    const ViewerState dialog = viewer.WaitFor(
        [](const ViewerState& s) { return s.modal && !s.fields.empty(); }, "the Go to dialog");
    EXPECT_EQ(dialog.modalTitle, "Go to frame");
    // Refers into `dialog`, a local copy of the report, so it stays valid while later reports are
    // read.
    const Widget& field = dialog.fields.front();
    viewer.Click(field.rect.CentreX(), field.rect.CentreY());
    // Selecting everything makes the typed 5 replace what the field holds. Added to a 1 it could
    // read 15, past the clip's 6 frames.
    viewer.Key("ctrl+a");
    viewer.Type("5");
    viewer.Key("Return");

    // Both conditions must hold in one report: the dialog gone and the frame reached.
    viewer.WaitFor([](const ViewerState& s) { return !s.modal && FrameIs(s, "0005"); },
                   "frame 0005");
    viewer.ExpectPicture(Picture(clip, 5), 1, "frame 5 after Go to");
}

// Where playback stops depends on timing, so no frame number is fixed beforehand: the test reads
// it from the status bar and demands the picture of that very frame.
TEST_F(ViewerWindow, PlaysOnSpaceAndStopsOnTheFullStopAtTheFrameItShows) {
    const auto clip = WriteClip("clip.yuv", 8, 0);
    Viewer viewer(m_server, m_dir, {"176", "144", "10", "clip.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "clip.yuv"; }, "the clip");

    viewer.Key("space");
    // Once a second the rate reached replaces 000.00; the clip loops meanwhile.
    viewer.WaitFor(
        [](const ViewerState& s) { return s.Pane(1) != "0001" && s.Pane(3) != "000.00"; },
        "the frame number to move and the rate reached to show while playing");
    viewer.Key("period");
    // Stopped: Play is offered again, Stop no longer, and the rate reads zero.
    const ViewerState stopped = viewer.WaitFor(
        [](const ViewerState& s) {
            // Button returns a pointer, tested for null before use, so a report that lacks either
            // button counts as not yet stopped.
            const Widget* play = s.Button("&Play");
            const Widget* stop = s.Button("&Stop");
            return play && stop && play->enabled && !stop->enabled && s.Pane(3) == "000.00";
        },
        "playback to stop");
    // The pane's text has leading zeros; stoi reads it as decimal, so "0005" gives 5. The range
    // check below keeps a number outside the 8 frames from reaching Picture.
    const int frame = std::stoi(stopped.Pane(1));
    ASSERT_GE(frame, 1);
    ASSERT_LE(frame, 8);
    viewer.ExpectPicture(Picture(clip, frame), 1, "the frame the status bar names after Stop");
    // Read again after the picture has matched, so that a frame step arriving late, after Stop
    // seemed complete, is noticed.
    EXPECT_EQ(viewer.State().Pane(1), stopped.Pane(1)) << "the frame number moved after Stop";
}

// The viewer starts with a size but no clip, so the picture can only come from the file chosen in
// the dialog. The window is awaited before the keys are sent.
TEST_F(ViewerWindow, OpensTheFileChosenWithCtrlO) {
    const auto clip = WriteClip("chosen.yuv", 3, 4);
    Viewer viewer(m_server, m_dir, {"176", "144", "25"});
    viewer.WaitForWindow();
    viewer.Key("ctrl+o");
    viewer.WaitFor([](const ViewerState& s) { return s.modal && s.modalTitle == "Open"; },
                   "the file-open dialog");
    const std::string path = m_dir.File("chosen.yuv");
    viewer.Type(path);
    // Return only once the whole name stands in the dialog's field.
    viewer.WaitFor(
        [&](const ViewerState& s) {
            // The dialog may report several edit fields, so the path is looked for in all of them,
            // and a partly typed name does not match.
            return s.modal && std::any_of(s.fields.begin(), s.fields.end(),
                                          [&](const Widget& f) { return f.text == path; });
        },
        "the typed name in the file-open dialog");
    viewer.Key("Return");
    viewer.WaitFor([](const ViewerState& s) { return !s.modal && s.title == "chosen.yuv"; },
                   "the chosen clip in the caption");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1 of the chosen clip");
}

// The second run is given a path and no size. Its picture matches only if the 176x144 of the first
// run was kept, as the defaults are 352x288.
TEST_F(ViewerWindow, OneFileNameAloneOpensItAtTheStoredSizeAsOpenWithDoes) {
    const auto clip = WriteClip("clip.yuv", 3, 2);
    {
        // The size given once is stored for later runs.
        Viewer first(m_server, m_dir, {"176", "144"});
        first.WaitForWindow();
        first.Key("q");
        // The first viewer must have ended normally before the second starts. ASSERT stops the
        // test here, because without a clean first run the rest would prove nothing about the
        // stored size.
        ASSERT_EQ(first.WaitForExit(), std::optional<int>(0)) << first.Output();
    }
    Viewer viewer(m_server, m_dir, {m_dir.File("clip.yuv")});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "clip.yuv"; },
                   "the clip's name, without its folder, in the caption");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1 at the stored 176x144");
}

// No clip is written to the folder, so opening must fail. The message has to name the file, and
// once it is dismissed the viewer must run on with its own name as the title.
TEST_F(ViewerWindow, AClipThatCannotBeOpenedIsReportedAndTheViewerStartsWithoutIt) {
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "missing.yuv"});
    const ViewerState box =
        viewer.WaitFor([](const ViewerState& s) { return s.modal; }, "the message box");
    EXPECT_NE(box.modalText.find("missing.yuv"), std::string::npos) << box.modalText;
    viewer.Key("Return");
    // windowId is 0 until a report gives one, so a closed message box alone is not enough: the
    // main window must be there too.
    const ViewerState s = viewer.WaitFor(
        [](const ViewerState& s) { return !s.modal && s.windowId != 0; }, "the window");
    EXPECT_EQ(s.title, "ostrand");
    // A request with only a size has no primary clip, which yields the start-up picture.
    viewer.ExpectPicture(EnginePicture({kClipWidth, kClipHeight}), 1, "the start-up picture");
}

} // namespace
