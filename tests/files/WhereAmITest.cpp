// Where am I and how long is it: the length and format pane, the position slider, the keys that
// jump, and the messages that say how the size in force cuts the files.
#include "SequenceFixture.h"

#include "formats/PixelLayout.h"
#include "resources/Resource.h"
#include "window/PositionSlider.h"

#include <QtTest/QTest>

#include <fstream>
#include <string>

namespace {

class WhereAmITest : public SequenceFixture {
protected:
    std::string LengthPane() const {
        const CStatusBar& bar = Frame().m_wndStatusBar;
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_LENGTH));
    }
    std::string Message() const { return Frame().GetMessageText(); }
    CPositionSlider& Slider() const { return *Frame().GetPositionSlider(); }
    // Appends `frames` whole frames to the file at `path`.
    static void Grow(const std::string& path, int frames) {
        std::ofstream(path, std::ios::binary | std::ios::app)
            << std::string(size_t(frames) * kFrameBytes, '\x7f');
    }
    void Refresh() { Frame().UpdateControlBars(); }
};

TEST_F(WhereAmITest, TheLengthPaneShowsTheWholeFramesAndTheFormatInForce) {
    const std::string clip = Sequence("clip.yuv", 300, 17);
    StartSmall({clip.c_str()});
    Refresh();
    EXPECT_EQ(LengthPane(), "of 300  16x16 yuv420p 25 fps");

    // The rate and the layout in force show as they change.
    Frame().m_dFrameRate = 29.97;
    Refresh();
    EXPECT_EQ(LengthPane(), "of 300  16x16 yuv420p 29.97 fps");
    Frame().OnCommand(ID_SEQ_ENABLE444); // 768 bytes a frame
    EXPECT_EQ(LengthPane(), "of 150  16x16 yuv444p 29.97 fps");
    Frame().OnCommand(ID_SEQ_ENABLE444);
    EXPECT_EQ(LengthPane(), "of 300  16x16 yuv420p 29.97 fps");
    // Any layout of the Format menu, by its FFmpeg name: yuyv422 has 512 bytes a frame.
    UINT yuyv = 0;
    for (size_t i = 0; i < LayoutPresets().size(); ++i)
        if (std::string(LayoutPresets()[i].name) == "yuyv422") yuyv = ID_FORMAT_FIRST + UINT(i);
    ASSERT_NE(yuyv, 0u);
    Frame().OnCommand(yuyv);
    EXPECT_EQ(LengthPane(), "of 225  16x16 yuyv422 29.97 fps");
}

// The length is read again where End, Go to and the end of playback read it, not at every step.
TEST_F(WhereAmITest, TheLengthIsReadAgainAtEndGoToAndTheEndOfPlayback) {
    const std::string clip = Sequence("clip.yuv", 5);
    StartSmall({clip.c_str()});
    Grow(clip, 2);
    Frame().OnCommand(ID_SEQ_STEPBACK); // at frame 1: nothing is read
    EXPECT_EQ(LengthPane(), "of 5  16x16 yuv420p 25 fps");
    Frame().OnCommand(ID_SEQ_END);
    EXPECT_EQ(LengthPane(), "of 7  16x16 yuv420p 25 fps");
    EXPECT_EQ(FrameNumber(), 7);

    Grow(clip, 1);
    WhenDialogOpens([](CDialog& dialog) {
        Type(dialog, 1014 /* IDC_GOTOFRAME */, "2");
        Press(dialog, IDOK);
    });
    Frame().OnCommand(ID_SEQ_GOTO);
    EXPECT_EQ(LengthPane(), "of 8  16x16 yuv420p 25 fps");

    Grow(clip, 1);
    Doc().m_seq.m_bLoop = FALSE;
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return !Doc().m_seq.m_bPlaying; }));
    Refresh();
    EXPECT_EQ(FrameNumber(), 9);
    EXPECT_EQ(LengthPane(), "of 9  16x16 yuv420p 25 fps");
}

TEST_F(WhereAmITest, TheSliderShowsTheFrameAmongTheWholeFramesAndMovesAsGoToDoes) {
    const std::string clip = Sequence("clip.yuv", 40);
    StartSmall({clip.c_str()});
    Refresh();
    CPositionSlider& slider = Slider();
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_EQ(slider.minimum(), 1);
    EXPECT_EQ(slider.maximum(), 40);
    EXPECT_EQ(slider.value(), 1);
    EXPECT_EQ(slider.focusPolicy(), Qt::NoFocus);

    // The navigation commands move it.
    Frame().OnCommand(ID_SEQ_END);
    EXPECT_EQ(slider.value(), 40);
    Frame().OnCommand(ID_SEQ_REWIND);
    EXPECT_EQ(slider.value(), 1);

    // A move of the user's (a drag ends in the same value changes) shows that frame, as Go to
    // does, and leaves the Go to dialog's number as it was.
    slider.setValue(17);
    EXPECT_EQ(FrameNumber(), 17);
    EXPECT_EQ(PrimaryByte(), 17);
    EXPECT_EQ(PrimaryPosition(), 17u * kFrameBytes);
    EXPECT_EQ(FramePane(), "0017");
    EXPECT_EQ(Doc().m_seq.m_nGotoFrame, 1);

    // A click in the groove jumps to the place clicked: the right end is the last frame.
    slider.resize(200, slider.height());
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 2, slider.height() / 2));
    EXPECT_EQ(FrameNumber(), 40);
    EXPECT_EQ(slider.value(), 40);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(1, slider.height() / 2));
    EXPECT_EQ(FrameNumber(), 1);
    EXPECT_EQ(PrimaryByte(), 1);
}

TEST_F(WhereAmITest, TheSliderIsDisabledWhilePlayingAndFollowsPlayback) {
    const std::string clip = Sequence("clip.yuv", 6);
    StartSmall({clip.c_str()});
    Frame().m_dFrameRate = 0.0;
    Frame().OnCommand(ID_SEQ_PLAY);
    EXPECT_FALSE(Slider().isEnabled());
    // It follows every frame painted: the redraw request refreshes the status bar, and the slider
    // with it.
    ASSERT_TRUE(PumpUntil([&] { return Slider().sliderPosition() >= 4; }));
    Frame().OnCommand(ID_SEQ_STOP);
    EXPECT_TRUE(Slider().isEnabled());
    EXPECT_EQ(Slider().value(), FrameNumber());
    EXPECT_EQ(Slider().sliderPosition(), FrameNumber());
}

TEST_F(WhereAmITest, WithoutAWholeFrameTheSliderStaysDisabled) {
    StartSmall();
    Refresh();
    EXPECT_FALSE(Slider().isEnabled());
    const std::string clip = Sequence("short.yuv", 0, 100);
    Doc().OnOpenDocument(clip);
    Refresh();
    EXPECT_FALSE(Slider().isEnabled());
    EXPECT_EQ(LengthPane(), "of 0  16x16 yuv420p 25 fps");
}

TEST_F(WhereAmITest, HomeEndPageUpAndPageDownJump) {
    const std::string clip = Sequence("clip.yuv", 25);
    StartSmall({clip.c_str()});
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    const struct {
        Qt::Key key;
        int frame;
    } steps[] = {{Qt::Key_PageDown, 11}, {Qt::Key_PageDown, 21}, {Qt::Key_PageDown, 25},
                 {Qt::Key_PageDown, 25}, {Qt::Key_PageUp, 15},   {Qt::Key_Home, 1},
                 {Qt::Key_PageUp, 1},    {Qt::Key_End, 25},      {Qt::Key_Left, 24},
                 {Qt::Key_PageUp, 14},   {Qt::Key_PageUp, 4},    {Qt::Key_PageUp, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(&Frame(), step.key);
        EXPECT_EQ(FrameNumber(), step.frame);
        EXPECT_EQ(PrimaryByte(), step.frame);
        EXPECT_EQ(PrimaryPosition(), uint64_t(step.frame) * kFrameBytes);
    }
    // Not while playing, as the navigation commands.
    Frame().m_dFrameRate = 1.0;
    Frame().OnCommand(ID_SEQ_PLAY);
    EXPECT_FALSE(Enabled(ID_SEQ_STEPFWD10));
    EXPECT_FALSE(Enabled(ID_SEQ_STEPBACK10));
    Frame().OnCommand(ID_SEQ_STOP);
    EXPECT_TRUE(Enabled(ID_SEQ_STEPFWD10));
}

TEST_F(WhereAmITest, TheMessagePaneSaysHowTheSizeInForceCutsTheFile) {
    StartSmall();
    const struct {
        const char* name;
        int frames, partialBytes;
        const char* message;
    } cases[] = {
        {"empty.yuv", 0, 0, "empty.yuv holds no whole frame of 16x16 yuv420p (0 bytes)"},
        {"short.yuv", 0, 100, "short.yuv holds no whole frame of 16x16 yuv420p (100 bytes)"},
        {"over.yuv", 3, 10, "over.yuv: 10 bytes left over after 3 whole frames of 16x16 yuv420p"},
        {"whole.yuv", 3, 0, "Ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenThroughFramework(Sequence(c.name, c.frames, c.partialBytes)));
        EXPECT_EQ(Message(), c.message);
        // It is said once: the next command puts the idle text back.
        Frame().OnCommand(ID_SEQ_STEPFWD);
        EXPECT_EQ(Message(), "Ready");
    }
    // A size change cuts the file anew and says so.
    ASSERT_TRUE(OpenThroughFramework(Sequence("clip.yuv", 5)));
    Frame().OnCommand(ID_SEQ_ENABLE444);
    EXPECT_EQ(Message(), "clip.yuv: 384 bytes left over after 2 whole frames of 16x16 yuv444p");
}

TEST_F(WhereAmITest, TheMessagePaneSaysWhichOfTwoFilesEndsFirst) {
    const std::string left = Sequence("left.yuv", 5), right = Sequence("right.yuv", 3, 0, 100);
    StartSmall({left.c_str(), right.c_str()});
    const std::string endsFirst = "right.yuv ends first, after 3 frames (left.yuv holds 5)";
    EXPECT_EQ(Message(), "Ready");
    Frame().OnCommand(ID_SEQ_END);
    EXPECT_EQ(Message(), endsFirst);
    Frame().OnCommand(ID_SEQ_REWIND);
    EXPECT_EQ(Message(), "Ready");
    // Stepping into the end, and playing into it, with and without loop.
    Frame().OnCommand(ID_SEQ_STEPFWD);
    Frame().OnCommand(ID_SEQ_STEPFWD);
    EXPECT_EQ(Message(), "Ready");
    Frame().OnCommand(ID_SEQ_STEPFWD);
    EXPECT_EQ(Message(), endsFirst);
    // Going to the last frame, by Go to, Page Down or the slider, reaches the end as well.
    WhenDialogOpens([](CDialog& dialog) {
        Type(dialog, 1014 /* IDC_GOTOFRAME */, "3");
        Press(dialog, IDOK);
    });
    Frame().OnCommand(ID_SEQ_GOTO);
    EXPECT_EQ(Message(), endsFirst);
    Frame().OnCommand(ID_SEQ_REWIND);
    Frame().OnCommand(ID_SEQ_STEPFWD10);
    EXPECT_EQ(FrameNumber(), 3);
    EXPECT_EQ(Message(), endsFirst);
    Slider().setValue(2); // a move of the slider ends the notice as a command does
    EXPECT_EQ(Message(), "Ready");
    Slider().setValue(3);
    EXPECT_EQ(Message(), endsFirst);

    Frame().OnCommand(ID_SEQ_REWIND);
    Doc().m_seq.m_bLoop = FALSE;
    Frame().m_dFrameRate = 0.0;
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return !Doc().m_seq.m_bPlaying; }));
    Refresh();
    EXPECT_EQ(FrameNumber(), 3);
    EXPECT_EQ(Message(), endsFirst);

    Frame().OnCommand(ID_SEQ_REWIND);
    Doc().m_seq.m_bLoop = TRUE;
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return Message() == endsFirst; }));
    Frame().OnCommand(ID_SEQ_STOP);

    // Files of the same length say nothing.
    const std::string same = Sequence("same.yuv", 5, 0, 50);
    Doc().OpenDualFile(same);
    Frame().OnCommand(ID_SEQ_END);
    EXPECT_EQ(Message(), "Ready");
}

} // namespace
