// Where am I, in the real window: the position slider dragged with the mouse, and the frame
// number of a long clip shown in full.
#include "tests/e2e/ViewerFixture.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST_F(ViewerWindow, TheSliderDraggedLandsOnTheFrameThePictureShows) {
    // A 1280x720 clip gives the toolbar's row room for a slider of a good length.
    constexpr int kWide = 1280, kHigh = 720, kFrames = 12;
    const std::vector<uint8_t> clip = MakeClip(kWide, kHigh, kFrames, 3);
    m_dir.Write("wide.yuv", clip);
    Viewer viewer(m_server, m_dir, {"1280", "720", "25", "wide.yuv"});
    ViewerState s = viewer.WaitFor(
        [](const ViewerState& s) { return s.title == "wide.yuv" && s.slider.enabled; },
        "the clip open and the slider enabled");
    EXPECT_EQ(s.sliderMinimum, 1);
    EXPECT_EQ(s.sliderMaximum, kFrames);
    EXPECT_EQ(s.sliderValue, 1);
    ASSERT_GT(s.slider.rect.width, 100);

    const Rect& groove = s.slider.rect;
    viewer.Drag(groove.x + 4, groove.CentreY(), groove.x + groove.width * 2 / 3, groove.CentreY());
    // The window takes the pointer's events in order: once the Play button's prompt shows, every
    // move of the drag has been handled.
    const Widget* play = s.Button("&Play");
    ASSERT_NE(play, nullptr);
    viewer.MovePointer(play->rect.CentreX(), play->rect.CentreY());
    s = viewer.WaitFor([](const ViewerState& s) { return s.Pane(4) == "Play the sequence"; },
                       "the drag handled");
    // The slider, the frame pane and the picture tell the same frame.
    ASSERT_FALSE(s.Pane(1).empty());
    EXPECT_EQ(std::stoi(s.Pane(1)), s.sliderValue);
    const int frame = s.sliderValue;
    EXPECT_GT(frame, 1);
    EXPECT_LT(frame, kFrames);
    PictureRequest request{kWide, kHigh};
    request.primary = &clip;
    request.frame = frame;
    viewer.ExpectPicture(EnginePicture(request), 1, "the frame the slider landed on");

    // A click at the right end is the last frame.
    viewer.Click(groove.x + groove.width - 2, groove.CentreY());
    viewer.WaitFor([&](const ViewerState& s) { return s.sliderValue == kFrames; },
                   "the last frame after a click at the slider's end");
    request.frame = kFrames;
    viewer.ExpectPicture(EnginePicture(request), 1, "the last frame");
}

TEST_F(ViewerWindow, EndOfA12345FrameClipShowsTheWholeNumber) {
    // A sparse file of 12345 CIF frames and a few bytes more costs no disk and no time.
    const std::string path = m_dir.File("long.yuv");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{12345} * 152064 + 5), 0);
    ::close(fd);

    Viewer viewer(m_server, m_dir, {"352", "288", "25", "long.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "long.yuv"; }, "the clip");
    viewer.Key("End");
    const ViewerState s = viewer.WaitFor([](const ViewerState& s) { return s.Pane(1) == "12345"; },
                                         "frame 12345 after End");
    EXPECT_TRUE(s.PaneWhole(1)) << "the frame pane cuts 12345 off";
    EXPECT_EQ(s.Pane(5), "of 12345  352x288 yuv420p 25 fps");
    viewer.Key("Home");
    const ViewerState home = viewer.WaitFor(
        [](const ViewerState& s) { return s.Pane(1) == "0001"; }, "frame 0001 after Home");
    EXPECT_TRUE(home.PaneWhole(1));
}

// A file name where the rate belongs used to be read as a rate of 0, stored, and nothing opened.
TEST_F(ViewerWindow, AFileNameWhereTheRateBelongsIsReportedNotStored) {
    WriteClip("clip.yuv", 3, 1);
    Viewer viewer(m_server, m_dir, {"176", "144", "clip.yuv"});
    const ViewerState box =
        viewer.WaitFor([](const ViewerState& s) { return s.modal; }, "the message box");
    EXPECT_NE(box.modalText.find("\"clip.yuv\" is not a number where the frame rate belongs"),
              std::string::npos)
        << box.modalText;
    viewer.Key("Return");
    const ViewerState s = viewer.WaitFor(
        [](const ViewerState& s) { return !s.modal && s.windowId != 0; }, "the window");
    EXPECT_EQ(s.title, "ostrand");
    EXPECT_EQ(s.Pane(5), "352x288 yuv420p 30 fps"); // the defaults: nothing was taken or stored
    viewer.Key("q");
    ASSERT_EQ(viewer.WaitForExit(), std::optional<int>(0));
    EXPECT_NE(viewer.Output().find("ostrand: \"clip.yuv\" is not a number where the frame rate "
                                   "belongs. Expected: "),
              std::string::npos)
        << viewer.Output();
}

} // namespace
