// The viewer in a real X window: what it shows after start-up and after each key or click,
// compared pixel for pixel with what the engine composes from the same file.
#include "tests/e2e/ViewerFixture.h"

namespace {

constexpr int kWidth = kClipWidth, kHeight = kClipHeight;

TEST_F(ViewerWindow, StartsWithTheStartupPictureAtTheMarginAndQuitsOnQ) {
    Viewer viewer(m_server, m_dir, {"176", "144", "25"});
    const ViewerState s = viewer.WaitForWindow();
    EXPECT_EQ(s.title, "ostrand");
    // The described five panes come first, then the format in force (no sequence is open).
    ASSERT_GE(s.panes.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(s.panes.begin(), s.panes.begin() + 5),
              (std::vector<std::string>{"Frame:", "0001", "fps:", "000.00", "Ready"}));
    EXPECT_EQ(s.Pane(5), "176x144 yuv420p 25 fps");
    viewer.ExpectPicture(EnginePicture({kWidth, kHeight}), 1, "the start-up picture");

    viewer.Key("q");
    EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0)) << viewer.Output();
}

TEST_F(ViewerWindow, ADoubledScreenShowsThePictureAtItsTruePixelSizeWithLargerTexts) {
    int plainMenuHeight = 0;
    {
        Viewer plain(m_server, m_dir, {"176", "144", "25"});
        const ViewerState s = plain.WaitForWindow();
        ASSERT_NE(s.Menu("&File"), nullptr);
        plainMenuHeight = s.Menu("&File")->rect.height;
    }
    Viewer scaled(m_server, m_dir, {"176", "144", "25"}, {{"QT_SCALE_FACTOR", "2"}});
    const ViewerState s = scaled.WaitForWindow();
    // One frame pixel is one screen pixel: a doubled or smoothed picture does not match.
    scaled.ExpectPicture(EnginePicture({kWidth, kHeight}), 1, "the start-up picture at 1:1");
    ASSERT_NE(s.Menu("&File"), nullptr);
    EXPECT_GE(s.Menu("&File")->rect.height * 2, plainMenuHeight * 3)
        << "the menu's text follows the scale factor";
}

} // namespace
