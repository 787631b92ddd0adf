// Moving through one or two sequences: each file stands just after the frame on display.
#include "SequenceFixture.h"

#include "dialogs/DialogIds.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QTimer>

#include <vector>

namespace {

class NavigationTest : public SequenceFixture {
protected:
    // The primary alone, or with a dual file, opened as the command line does.
    void Open(const std::string& primary, const std::string& dual = {}) {
        if (dual.empty())
            StartSmall({primary.c_str()});
        else
            StartSmall({primary.c_str(), dual.c_str()});
        ASSERT_NE(Doc().m_seq.m_pFile, nullptr);
    }

    void Run(UINT nID, int times = 1) {
        for (int i = 0; i < times; ++i)
            Frame().OnCommand(nID);
    }

    // The frame number, the frame in each buffer and each file just after it.
    void ExpectAt(int frame, int dualBase = -1) {
        EXPECT_EQ(FrameNumber(), frame);
        EXPECT_EQ(PrimaryByte(), frame);
        EXPECT_EQ(PrimaryPosition(), uint64_t(frame) * kFrameBytes);
        if (dualBase < 0) return;
        EXPECT_EQ(DualByte(), dualBase + frame);
        EXPECT_EQ(DualPosition(), uint64_t(frame) * kFrameBytes);
    }

    // Goes to `frame` through the dialog, checking the number it starts with.
    void GoTo(int frame, const QString& shown) {
        WhenDialogOpens([frame, shown](CDialog& dialog) {
            EXPECT_EQ(GetControlText(dialog.GetDlgItem(IDC_GOTOFRAME)), shown);
            Type(dialog, IDC_GOTOFRAME, QString::number(frame));
            Press(dialog, IDOK);
        });
        Run(ID_SEQ_GOTO);
    }

    std::vector<uint8_t> Picture() const {
        const CVidSeq& seq = Doc().m_seq;
        return {seq.m_pDisplayBits.get(), seq.m_pDisplayBits.get() + seq.m_bih.biSizeImage};
    }
};

TEST_F(NavigationTest, CommandsAreEnabledOnceASequenceIsLoaded) {
    StartSmall();
    const UINT commands[] = {ID_SEQ_REWIND, ID_SEQ_STEPFWD, ID_SEQ_STEPBACK, ID_SEQ_END,
                             ID_SEQ_GOTO};
    for (UINT nID : commands)
        EXPECT_FALSE(Enabled(nID)) << nID;
    ASSERT_TRUE(OpenThroughFramework(Sequence("a.yuv", 3)));
    for (UINT nID : commands)
        EXPECT_TRUE(Enabled(nID)) << nID;
}

TEST_F(NavigationTest, StepsMoveOneFrameAndRedraw) {
    Open(Sequence("a.yuv", 5));
    Run(ID_SEQ_STEPFWD, 2);
    ExpectAt(3);
    EXPECT_EQ(FramePane(), "0003");
    Run(ID_SEQ_STEPBACK);
    ExpectAt(2);
    EXPECT_EQ(FramePane(), "0002");
    Run(ID_SEQ_STEPBACK);
    ExpectAt(1);
    // At frame 1 nothing moves.
    Run(ID_SEQ_STEPBACK);
    ExpectAt(1);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(NavigationTest, StepForwardAtTheLastWholeFrameKeepsFrameAndPicture) {
    // With and without a partial frame after the last whole one.
    for (int partial : {0, 100}) {
        SCOPED_TRACE(partial);
        Open(Sequence("a.yuv", 3, partial));
        Run(ID_SEQ_END);
        ExpectAt(3);
        const std::vector<uint8_t> before = Picture();
        Run(ID_SEQ_STEPFWD);
        ExpectAt(3);
        EXPECT_EQ(Picture(), before);
        // The buffer still holds the frame on display, so a new composition shows it again.
        Doc().m_seq.Compose();
        EXPECT_EQ(Picture(), before);
    }
}

TEST_F(NavigationTest, EndShowsTheLastWholeFrameAndKeepsTheRate) {
    Open(Sequence("a.yuv", 10, 7));
    Frame().m_dMeasuredFps = 12.5;
    Run(ID_SEQ_END);
    ExpectAt(10);
    EXPECT_EQ(FramePane(), "0010");
    EXPECT_EQ(Frame().m_dMeasuredFps, 12.5);
    Run(ID_SEQ_STEPBACK);
    ExpectAt(9);
}

TEST_F(NavigationTest, RewindShowsFrameOneAndClearsTheMeasuredRate) {
    Open(Sequence("a.yuv", 5), Sequence("b.yuv", 5, 0, 100));
    Run(ID_SEQ_STEPFWD, 3);
    Run(ID_SEQ_STEPBACK);
    Frame().m_dMeasuredFps = 24.0;
    Run(ID_SEQ_STEPFWD);
    EXPECT_EQ(Frame().m_dMeasuredFps, 24.0);
    Run(ID_SEQ_REWIND);
    ExpectAt(1, 100);
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
    EXPECT_EQ(FramePane(), "0001");
}

TEST_F(NavigationTest, ShorterDualFileDecidesTheEnd) {
    Open(Sequence("a.yuv", 5), Sequence("b.yuv", 3, 50, 100));
    Run(ID_SEQ_STEPFWD, 2);
    ExpectAt(3, 100);
    const std::vector<uint8_t> before = Picture();
    Run(ID_SEQ_STEPFWD);
    ExpectAt(3, 100);
    EXPECT_EQ(Picture(), before);

    Run(ID_SEQ_REWIND);
    Run(ID_SEQ_END);
    ExpectAt(3, 100);

    // Go to offers nothing beyond the dual file's last whole frame.
    WhenDialogOpens([](CDialog& dialog) {
        Type(dialog, IDC_GOTOFRAME, "4");
        Press(dialog, IDOK);
        EXPECT_TRUE(dialog.isVisible());
        Press(dialog, IDCANCEL);
    });
    Run(ID_SEQ_GOTO);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Enter an integer between 1 and 3."});
    ExpectAt(3, 100);
}

TEST_F(NavigationTest, GoToStartsFromTheLastAcceptedNumber) {
    Open(Sequence("a.yuv", 6), Sequence("b.yuv", 6, 0, 100));
    Run(ID_SEQ_STEPFWD, 2);
    GoTo(5, "1"); // the first time 1, not the frame on display
    ExpectAt(5, 100);
    EXPECT_EQ(FramePane(), "0005");
    EXPECT_EQ(Doc().m_seq.m_nGotoFrame, 5);

    Run(ID_SEQ_STEPFWD);
    ExpectAt(6, 100);
    Run(ID_SEQ_STEPBACK, 2);
    ExpectAt(4, 100);

    // Cancelled: nothing moves and the number stays.
    WhenDialogOpens([](CDialog& dialog) {
        EXPECT_EQ(GetControlText(dialog.GetDlgItem(IDC_GOTOFRAME)), "5");
        Type(dialog, IDC_GOTOFRAME, "2");
        Press(dialog, IDCANCEL);
    });
    Run(ID_SEQ_GOTO);
    ExpectAt(4, 100);
    EXPECT_EQ(Doc().m_seq.m_nGotoFrame, 5);
    GoTo(1, "5");
    ExpectAt(1, 100);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(NavigationTest, SequenceWithoutAWholeFrameStaysPut) {
    Open(Sequence("tiny.yuv", 0, 100));
    // No dialog may open: a Go to that could only be cancelled is not offered. Should one open,
    // it is cancelled so that the test fails instead of waiting.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a dialog opened";
            dialog->EndDialog(IDCANCEL);
        }
    });
    guard.start(0);
    for (UINT nID : {ID_SEQ_END, ID_SEQ_GOTO, ID_SEQ_STEPFWD, ID_SEQ_STEPBACK}) {
        SCOPED_TRACE(nID);
        Run(nID);
        EXPECT_EQ(FrameNumber(), 1);
        EXPECT_EQ(PrimaryPosition(), 100u);
        EXPECT_EQ(PrimaryByte(), 1);
    }
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
