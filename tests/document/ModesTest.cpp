// The display-mode and frame-size commands, run as the menu and the toolbar run them.
#include "tests/app/AppTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ThreadState.h"

#include "dialogs/DialogIds.h"
#include "platform/AfxIds.h"
#include "platform/CDialog.h"
#include "platform/Dib.h"
#include "resources/Resource.h"
#include "tests/dialogs/GermanLocale.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <tuple>

namespace {

// A 4:2:0 frame of this size takes 128 + 2 * 32 = 192 bytes and a 4:4:4 frame 384. StartSmall
// passes the same numbers as text, so both places have to change together.
constexpr int kWidth = 16;
constexpr int kHeight = 8;

// One value for each plane: a picture made from it is uniform, so a single pixel can stand for all
// of it.
struct Samples {
    uint8_t y, u, v;
};

// Sends commands to the frame and then compares the document's flags, the composed bitmap, the
// check marks and the stored settings. Tests call StartSmall first, then OpenPrimary and, for
// delta mode, OpenDual, which needs the primary's size in force. Commands that open a dialog need
// WhenDialogOpens called beforehand, because the command does not return until the dialog is
// closed.
class ModesTest : public GuiTest {
protected:
    // Starts at a small size so that the sequences of the tests are a few bytes.
    void StartSmall() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Start({"16", "8"}));
        Frame().m_nFrameNumber = 1;
    }

    // Two 4:2:0 frames, every sample of a plane the same.
    std::string WriteSequence(const std::string& name, Samples s) {
        const size_t luma = kWidth * kHeight, chroma = luma / 4;
        std::vector<uint8_t> frame(luma + 2 * chroma);
        std::memset(frame.data(), s.y, luma);
        std::memset(frame.data() + luma, s.u, chroma);
        std::memset(frame.data() + luma + chroma, s.v, chroma);
        // A copy, because a vector must not be given a range of its own elements to insert. The
        // finished file has 2 * 192 = 384 bytes, which is also exactly one 4:4:4 frame, as the
        // Enable 4:4:4 test needs.
        std::vector<uint8_t> bytes(frame);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        return m_dir.Write(name, bytes);
    }

    // Opened as the File menu opens it: frame 1 read and composed, the document ready.
    void OpenPrimary(Samples s) {
        ASSERT_TRUE(Doc().OnOpenDocument(WriteSequence("primary.yuv", s)));
        ASSERT_NE(Doc().m_seq.m_pFile, nullptr);
    }

    // Opened as Dual Open opens it: both first frames composed side by side.
    void OpenDual(Samples s) {
        Doc().OpenDualFile(WriteSequence("dual.yuv", s));
        ASSERT_TRUE(Doc().m_seq.m_bDual);
    }

    // Bytes blue, green, red of the pixel at column x of the top row; x from kWidth on is the
    // right half in dual viewing.
    std::array<int, 3> Pixel(int x) const {
        const CVidSeq& seq = Doc().m_seq;
        // The bitmap is stored bottom row first, so the top row of the picture is the last one in
        // memory. For one 16x8 picture the row pitch is 48 bytes and the top row starts at 7 * 48
        // = 336.
        const uint8_t* p = seq.m_pDisplayBits.get() +
                           (seq.m_bih.biHeight - 1) * DibRowPitch(seq.m_bih.biWidth) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    std::array<int, 3> Grey(int level) const { return {level, level, level}; }

    bool AllBitsZero() const {
        const CVidSeq& seq = Doc().m_seq;
        for (uint32_t i = 0; i < seq.m_bih.biSizeImage; ++i)
            if (seq.m_pDisplayBits[i] != 0) return false;
        return true;
    }

    // Overwrites the bitmap with a value that none of the compositions tested here produce. If a
    // pixel still reads Grey(7) after a command, nothing was composed; if it reads anything else,
    // the command drew again.
    void Scribble() {
        CVidSeq& seq = Doc().m_seq;
        std::memset(seq.m_pDisplayBits.get(), 7, seq.m_bih.biSizeImage);
    }

    QAction* Action(UINT nID) const { return Frame().GetCommandAction(nID); }
    // A toolbar button shows pressed while its command is checked.
    bool Pressed(UINT nID) const {
        // Reads the button as it stands, without running the update handlers. Called straight
        // after a command, it shows whether the command refreshed the toolbar itself.
        auto* button = qobject_cast<QToolButton*>(Frame().m_wndToolBar.GetButtonWidget(nID));
        EXPECT_NE(button, nullptr) << nID;
        return button && button->isCheckable() && button->isChecked();
    }
    // Shows the state of the last UpdateAll or command, so call UpdateAll first where the menu's
    // own update is meant. The command must have an action.
    bool Checked(UINT nID) const { return Action(nID)->isCheckable() && Action(nID)->isChecked(); }

    // Runs the update handlers of every menu, as before each opens, and of the toolbar.
    void UpdateAll() {
        for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
            Frame().UpdateMenu(menu);
        Frame().UpdateControlBars();
    }

    // Runs `script` on the dialog the next command opens; a dialog left open is cancelled.
    void WhenDialogOpens(std::function<void(CDialog&)> script) {
        // The timer cannot fire yet: it waits for the event loop that the modal dialog runs inside
        // the command, and by then the dialog is the active modal widget. The script is captured
        // by copy because this function has returned long before. Locals that a script captures by
        // reference are fine as long as they outlive the command.
        QTimer::singleShot(0, [this, script] {
            auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no dialog opened";
                return;
            }
            m_dialogTitle = dialog->windowTitle().toStdString();
            script(*dialog);
            // An ASSERT that fails inside the script returns early and also ends up here. Without
            // the cancel the command would never return and the test would hang.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                dialog->EndDialog(IDCANCEL);
            }
        });
    }

    static void Type(CDialog& dialog, int nIDC, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(nIDC));
        ASSERT_NE(edit, nullptr);
        // Selecting the old text makes the typed keys replace it instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void Press(CDialog& dialog, int nID) {
        QTest::mouseClick(dialog.GetDlgItem(nID), Qt::LeftButton);
    }

    TempDir m_dir;
    std::string m_dialogTitle;
};

// Both chroma values lie away from the neutral 128, so the picture has a tint that disappears when
// chrominance is switched off.
constexpr Samples kColour{200, 60, 200};

TEST_F(ModesTest, BothViewsOffGiveBlackAndBothButtonsUnpressed) {
    StartSmall();
    OpenPrimary(kColour);
    UpdateAll();
    EXPECT_TRUE(Pressed(ID_VIEW_Y));
    EXPECT_TRUE(Pressed(ID_VIEW_UV));
    const std::array<int, 3> colour = Pixel(0);
    // If the colour were already grey, the step to luminance only below would prove nothing.
    ASSERT_NE(colour, Grey(200));

    PaintCounter paints(View().viewport());
    Frame().OnCommand(ID_VIEW_UV);
    EXPECT_EQ(Pixel(0), Grey(200)); // luminance only
    EXPECT_EQ(paints.m_nPaints, 1);
    // No UpdateAll in between: the buttons must follow the command at once.
    EXPECT_TRUE(Pressed(ID_VIEW_Y));
    EXPECT_FALSE(Pressed(ID_VIEW_UV));

    Frame().OnCommand(ID_VIEW_Y);
    EXPECT_TRUE(AllBitsZero());
    EXPECT_EQ(paints.m_nPaints, 2);
    EXPECT_FALSE(Pressed(ID_VIEW_Y));
    EXPECT_FALSE(Pressed(ID_VIEW_UV));
    UpdateAll();
    EXPECT_FALSE(Checked(ID_VIEW_Y));
    EXPECT_FALSE(Checked(ID_VIEW_UV));

    Frame().OnCommand(ID_VIEW_UV);
    EXPECT_NE(Pixel(0), colour); // chrominance only: 128 stands in for Y
    Frame().OnCommand(ID_VIEW_Y);
    EXPECT_EQ(Pixel(0), colour);
    EXPECT_TRUE(Pressed(ID_VIEW_Y));
    EXPECT_TRUE(Pressed(ID_VIEW_UV));
}

// A user clicking a pressed button: the button releases with the flag, not before or twice.
TEST_F(ModesTest, ClickingAButtonTogglesItOnce) {
    StartSmall();
    UpdateAll();
    auto* button = qobject_cast<QToolButton*>(Frame().m_wndToolBar.GetButtonWidget(ID_VIEW_Y));
    ASSERT_NE(button, nullptr);
    // A checkable Qt button flips its own state when clicked, so a handler that flipped it once
    // more would put it back. Checking flag and button after each of two clicks catches that in
    // both directions.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(Doc().m_seq.m_bShowY);
    EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(Doc().m_seq.m_bShowY);
    EXPECT_TRUE(button->isChecked());
}

TEST_F(ModesTest, TogglesBeforeAnyFileOnlyMoveTheCheckMarks) {
    StartSmall();
    CVidSeq& seq = Doc().m_seq;
    // A copy of the bytes, since the comparison below needs the picture from before the commands.
    const std::vector<uint8_t> startup(seq.m_pDisplayBits.get(),
                                       seq.m_pDisplayBits.get() + seq.m_bih.biSizeImage);
    PaintCounter paints(View().viewport());
    // UV is toggled once and Y twice, so UV must end off and Y on again, with no paint for any of
    // the three.
    Frame().OnCommand(ID_VIEW_UV);
    Frame().OnCommand(ID_VIEW_Y);
    Frame().OnCommand(ID_VIEW_Y);
    EXPECT_EQ(paints.m_nPaints, 0);
    EXPECT_TRUE(std::equal(startup.begin(), startup.end(), seq.m_pDisplayBits.get()));
    EXPECT_EQ(seq.m_bShowY, TRUE);
    EXPECT_EQ(seq.m_bShowUV, FALSE);
    UpdateAll();
    EXPECT_TRUE(Checked(ID_VIEW_Y));
    EXPECT_FALSE(Checked(ID_VIEW_UV));

    OpenPrimary(kColour);
    EXPECT_EQ(Pixel(0), Grey(200)); // the first frame shows in the mode chosen
}

TEST_F(ModesTest, LoopTogglesOnlyItsFlagAndCheckMark) {
    StartSmall();
    OpenPrimary(kColour);
    // With the bitmap overwritten, the Grey(7) at the end shows that neither toggle composed the
    // frame again.
    Scribble();
    PaintCounter paints(View().viewport());
    UpdateAll();
    EXPECT_TRUE(Checked(ID_SEQ_LOOP));
    Frame().OnCommand(ID_SEQ_LOOP);
    EXPECT_EQ(Doc().m_seq.m_bLoop, FALSE);
    UpdateAll();
    EXPECT_FALSE(Checked(ID_SEQ_LOOP));
    EXPECT_TRUE(Action(ID_SEQ_LOOP)->isEnabled());
    Frame().OnCommand(ID_SEQ_LOOP);
    EXPECT_EQ(Doc().m_seq.m_bLoop, TRUE);
    EXPECT_EQ(paints.m_nPaints, 0);
    EXPECT_EQ(Pixel(0), Grey(7));
}

// Delta mode needs a second sequence: until one is open the flag is only kept.
TEST_F(ModesTest, DeltaModeWaitsForADualFileThenShowsAtOnce) {
    StartSmall();
    CVidSeq& seq = Doc().m_seq;
    seq.m_bShowUV = FALSE; // luminance only keeps the numbers plain
    OpenPrimary({100, 128, 128});
    UpdateAll();
    EXPECT_FALSE(Action(ID_VIEW_DELTA)->isEnabled());
    EXPECT_FALSE(Action(ID_SEQ_DELTASCALE)->isEnabled());
    EXPECT_FALSE(Frame().m_wndToolBar.GetButtonWidget(ID_VIEW_DELTA)->isEnabled());

    // A flag left on from an earlier pair: nothing changes on the screen.
    Doc().OnViewDelta();
    // The bitmap keeps the width of one picture; turning the flag on alone must not make room for
    // a second.
    EXPECT_EQ(seq.m_bih.biWidth, kWidth);
    EXPECT_EQ(Pixel(0), Grey(100));
    UpdateAll();
    // Enabled and checked are separate here: the command is greyed for want of a second file,
    // while its check mark already shows the kept flag.
    EXPECT_FALSE(Action(ID_VIEW_DELTA)->isEnabled());
    EXPECT_TRUE(Checked(ID_VIEW_DELTA));

    OpenDual({90, 128, 128});
    UpdateAll();
    EXPECT_TRUE(Action(ID_VIEW_DELTA)->isEnabled());
    EXPECT_TRUE(Action(ID_SEQ_DELTASCALE)->isEnabled());
    EXPECT_TRUE(Pressed(ID_VIEW_DELTA));
    EXPECT_FALSE(Action(ID_SEQ_DELTASCALE)->isCheckable());
    // The left half keeps the primary picture in delta mode; only the right half holds the
    // difference.
    EXPECT_EQ(Pixel(0), Grey(100));
    EXPECT_EQ(Pixel(kWidth), Grey(138)); // (100 - 90) * 1 + 128

    PaintCounter paints(View().viewport());
    Frame().OnCommand(ID_VIEW_DELTA);
    EXPECT_EQ(Pixel(kWidth), Grey(90)); // the dual picture itself
    EXPECT_EQ(paints.m_nPaints, 1);
    EXPECT_FALSE(Pressed(ID_VIEW_DELTA));
    Frame().OnCommand(ID_VIEW_DELTA);
    EXPECT_EQ(Pixel(kWidth), Grey(138));
}

TEST_F(ModesTest, DeltaScaleRedrawsInDeltaModeEvenWhenCancelled) {
    StartSmall();
    CVidSeq& seq = Doc().m_seq;
    seq.m_bShowUV = FALSE;
    // Set before the files are opened, so that the first composition of the pair already shows the
    // difference.
    seq.m_bDelta = TRUE;
    OpenPrimary({100, 128, 128});
    OpenDual({90, 128, 128});

    WhenDialogOpens([](CDialog& dialog) {
        auto* list = qobject_cast<QComboBox*>(dialog.GetDlgItem(IDC_DELTASCALE));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentText(), "1");
        // The index in the list is the shift: entry 3 stands for 1 << 3 = 8, and entry 7 further
        // down for 1 << 7 = 128.
        list->setCurrentIndex(3);
        Press(dialog, IDOK);
    });
    Frame().OnCommand(ID_SEQ_DELTASCALE);
    EXPECT_EQ(m_dialogTitle, "Set delta mode scale factor");
    EXPECT_EQ(Frame().m_nDeltaScale, 8);
    EXPECT_EQ(Frame().m_nDeltaShift, 3);
    EXPECT_EQ(Stored("deltascale"), "8");
    EXPECT_EQ(Pixel(kWidth), Grey(208)); // 10 * 8 + 128

    // The scale stays at 8, so only an overwritten bitmap can tell a redraw after Cancel from no
    // redraw at all.
    Scribble();
    WhenDialogOpens([](CDialog& dialog) { Press(dialog, IDCANCEL); });
    Frame().OnCommand(ID_SEQ_DELTASCALE);
    EXPECT_EQ(Frame().m_nDeltaScale, 8);
    EXPECT_EQ(Pixel(kWidth), Grey(208));

    // With delta mode off only the setting changes.
    seq.m_bDelta = FALSE;
    Scribble();
    WhenDialogOpens([](CDialog& dialog) {
        qobject_cast<QComboBox*>(dialog.GetDlgItem(IDC_DELTASCALE))->setCurrentIndex(7);
        Press(dialog, IDOK);
    });
    Frame().OnCommand(ID_SEQ_DELTASCALE);
    EXPECT_EQ(Frame().m_nDeltaShift, 7);
    EXPECT_EQ(Stored("deltascale"), "128");
    // Still the overwritten value: the new scale was stored without composing the frame.
    EXPECT_EQ(Pixel(kWidth), Grey(7));
}

TEST_F(ModesTest, FrameRateStoredInTheCLocale) {
    // German writes a decimal comma. The stored rate must keep its point whatever the locale, or a
    // later start could not read it back the same way.
    GermanLocale german;
    // Only a notice: the test goes on, with Qt's locale alone being German.
    if (!german.CLocaleSet())
        std::fprintf(stderr, "no German C locale available; only Qt's locale is German\n");
    StartSmall();
    for (const auto& [typed, rate, stored] :
         {std::tuple{"0", 0.0, "0.000000"}, std::tuple{"500", 500.0, "500.000000"},
          std::tuple{"29.97", 29.97, "29.970000"}}) {
        // The init capture gives the lambda its own copy; before C++20 a structured binding cannot
        // be captured by its plain name.
        WhenDialogOpens([typed = typed](CDialog& dialog) {
            Type(dialog, IDC_FRAMERATE, typed);
            Press(dialog, IDOK);
        });
        Frame().OnCommand(ID_SEQ_FRAMERATE);
        // An exact comparison is meant: the typed text has to give the same double as the literal
        // in the table.
        EXPECT_EQ(Frame().m_dFrameRate, rate);
        EXPECT_EQ(Stored("framerate").toStdString(), stored);
    }
    EXPECT_EQ(m_dialogTitle, "Set desired framerate");

    // The dialog opens with the rate in force; Cancel keeps it and the setting.
    QString shown;
    WhenDialogOpens([&shown](CDialog& dialog) {
        shown = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_FRAMERATE))->text();
        Type(dialog, IDC_FRAMERATE, "12");
        Press(dialog, IDCANCEL);
    });
    Frame().OnCommand(ID_SEQ_FRAMERATE);
    // The dialog also shows the point, not a comma, and the rate left by the last round of the
    // loop.
    EXPECT_EQ(shown, "29.97");
    EXPECT_EQ(Frame().m_dFrameRate, 29.97);
    EXPECT_EQ(Stored("framerate"), "29.970000");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ModesTest, EachPresetRequestsItsSizeAndTakesTheCheckMark) {
    StartSmall();
    const struct {
        UINT nID;
        int width, height;
    } presets[] = {
        {ID_SIZE_QCIF, 176, 144},        {ID_SIZE_CIF, 352, 288},
        {ID_SIZE_SIF, 352, 240},         {ID_SIZE_4CIF, 704, 576},
        {ID_SIZE_1280X720, 1280, 720},   {ID_SIZE_1920X1080, 1920, 1080},
        {ID_SIZE_2560X1600, 2560, 1600},
    };
    UpdateAll();
    for (const auto& p : presets)
        EXPECT_FALSE(Checked(p.nID)) << p.width; // 16x8 is no preset
    // After each command every preset is looked at, so a mark left on the previous one is caught.
    // CIF and SIF are both 352 wide, so the height has to count in the match too.
    for (const auto& chosen : presets) {
        Frame().OnCommand(chosen.nID);
        EXPECT_EQ(Doc().m_seq.m_nReqWidth, chosen.width);
        EXPECT_EQ(Doc().m_seq.m_nReqHeight, chosen.height);
        UpdateAll();
        for (const auto& p : presets) {
            EXPECT_EQ(Checked(p.nID), p.nID == chosen.nID) << chosen.width << " " << p.width;
            EXPECT_TRUE(Action(p.nID)->isEnabled());
        }
    }
}

TEST_F(ModesTest, CustomSizeOf176By144ChecksQcif) {
    StartSmall();
    QString shownWidth, shownHeight;
    WhenDialogOpens([&](CDialog& dialog) {
        shownWidth = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_CUSTOM_WIDTH))->text();
        shownHeight = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_CUSTOM_HEIGHT))->text();
        Type(dialog, IDC_CUSTOM_WIDTH, "176");
        Type(dialog, IDC_CUSTOM_HEIGHT, "144");
        Press(dialog, IDOK);
    });
    Frame().OnCommand(ID_SIZE_CUSTOM);
    EXPECT_EQ(m_dialogTitle, "Custom size");
    // The dialog opens with the size in force, here the one given at start.
    EXPECT_EQ(shownWidth, "16");
    EXPECT_EQ(shownHeight, "8");
    EXPECT_EQ(Doc().m_seq.m_nReqWidth, 176);
    EXPECT_EQ(Doc().m_seq.m_nReqHeight, 144);
    UpdateAll();
    EXPECT_TRUE(Checked(ID_SIZE_QCIF));
    EXPECT_TRUE(Action(ID_SIZE_CUSTOM)->isEnabled());
    EXPECT_FALSE(Action(ID_SIZE_CUSTOM)->isCheckable());

    // A size no preset has leaves all seven unchecked; Cancel changes nothing.
    WhenDialogOpens([](CDialog& dialog) {
        // 176 is the width of QCIF and 288 the height of CIF, so a match on one dimension alone
        // would wrongly check one of them.
        Type(dialog, IDC_CUSTOM_WIDTH, "176");
        Type(dialog, IDC_CUSTOM_HEIGHT, "288");
        Press(dialog, IDOK);
    });
    Frame().OnCommand(ID_SIZE_CUSTOM);
    UpdateAll();
    for (UINT nID : {ID_SIZE_QCIF, ID_SIZE_CIF, ID_SIZE_SIF, ID_SIZE_4CIF, ID_SIZE_1280X720,
                     ID_SIZE_1920X1080, ID_SIZE_2560X1600})
        EXPECT_FALSE(Checked(nID)) << nID;
    WhenDialogOpens([](CDialog& dialog) {
        // With the height still at 288 this would make 352x288, a preset size, if Cancel let it
        // through.
        Type(dialog, IDC_CUSTOM_WIDTH, "352");
        Press(dialog, IDCANCEL);
    });
    Frame().OnCommand(ID_SIZE_CUSTOM);
    EXPECT_EQ(Doc().m_seq.m_nReqWidth, 176);
    EXPECT_EQ(Doc().m_seq.m_nReqHeight, 288);
}

// The same file cut again from frame 1: 3 x W x H bytes a frame in 4:4:4, half that in 4:2:0.
TEST_F(ModesTest, Enable444ReadsFrameOneAgainAndStoresTheFormat) {
    StartSmall();
    OpenPrimary(kColour);
    CVidSeq& seq = Doc().m_seq;
    constexpr int k420 = 3 * kWidth * kHeight / 2, k444 = 3 * kWidth * kHeight;
    // Position and number are set together to the state after frame 2, byte 2 * 192 = 384, as if
    // both frames had been shown.
    seq.m_pFile->Seek(2 * k420, CFile::begin);
    Frame().m_nFrameNumber = 2;
    UpdateAll();
    EXPECT_FALSE(Pressed(ID_SEQ_ENABLE444));

    Frame().OnCommand(ID_SEQ_ENABLE444);
    EXPECT_EQ(seq.m_b444, TRUE);
    EXPECT_EQ(seq.m_nFrameBytes, k444);
    // In 4:4:4 the file holds a single frame, so reading frame 1 ends exactly at the end of the
    // file.
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{k444});
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_EQ(Stored("enable444"), "1");
    EXPECT_TRUE(Pressed(ID_SEQ_ENABLE444));
    UpdateAll();
    EXPECT_TRUE(Checked(ID_SEQ_ENABLE444));

    Frame().OnCommand(ID_SEQ_ENABLE444);
    EXPECT_EQ(seq.m_b444, FALSE);
    EXPECT_EQ(seq.m_nFrameBytes, k420);
    // Back in 4:2:0 the position is 192, one short frame from the start, which only a fresh read
    // of frame 1 gives.
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{k420});
    EXPECT_EQ(Pixel(0), Pixel(kWidth - 1));
    EXPECT_EQ(Stored("enable444"), "0");
    EXPECT_FALSE(Pressed(ID_SEQ_ENABLE444));
    EXPECT_TRUE(m_messages.empty());
}

// A preset, or a custom size left as it is, still shows frame 1 again.
TEST_F(ModesTest, SizeCommandsShowFrameOneAgainEvenAtTheSameSize) {
    StartSmall();
    OpenPrimary(kColour);
    CVidSeq& seq = Doc().m_seq;
    constexpr int kFrame = 3 * kWidth * kHeight / 2;
    seq.m_pFile->Seek(2 * kFrame, CFile::begin);
    Frame().m_nFrameNumber = 2;
    // OK with the fields untouched asks for the 16x8 already in force.
    WhenDialogOpens([](CDialog& dialog) { Press(dialog, IDOK); });
    Frame().OnCommand(ID_SIZE_CUSTOM);
    EXPECT_EQ(seq.m_nWidth, kWidth);
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{kFrame});
    EXPECT_EQ(Frame().m_nFrameNumber, 1);

    // A frame of 176x144 takes 38016 bytes, far more than the 384 in the file, so from here the
    // checks cover the size, the settings and the frame number, not the file position.
    Frame().OnCommand(ID_SIZE_QCIF);
    EXPECT_EQ(seq.m_nWidth, 176);
    EXPECT_EQ(seq.m_nHeight, 144);
    EXPECT_EQ(Stored("width"), "176");
    EXPECT_EQ(Stored("height"), "144");
    Frame().m_nFrameNumber = 5;
    Frame().OnCommand(ID_SIZE_QCIF);
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
}

// While the playback thread holds the frame lock for its read and composition, a view toggle
// waits for it instead of composing into the same bitmap.
TEST_F(ModesTest, RecompositionWaitsForTheFrameLock) {
    StartSmall();
    OpenPrimary(kColour);
    CVidSeq& seq = Doc().m_seq;
    // These flags imitate playback without starting it; the holder thread below plays the part of
    // the playback thread.
    seq.m_bReady = FALSE;
    seq.m_bPlaying = TRUE;

    // The lock is let go once this thread is seen waiting for it (or has composed without).
    std::atomic<bool> locked{false}, released{false}, composed{false};
    // Taken here, because inside the holder the call would name the holder's own thread.
    const long uiThread = CurrentThreadId();
    std::thread holder([&] {
        std::lock_guard lock(seq.m_frameLock);
        locked = true;
        AwaitThreadWaitingForALock(uiThread, composed);
        // Set while the lock is still held, so a command that really waited for the lock is bound
        // to find it true.
        released = true;
    });
    // The command may only start once the lock is taken; otherwise it could get the lock first and
    // never have to wait.
    while (!locked)
        std::this_thread::yield();
    Frame().OnCommand(ID_VIEW_UV);
    // Copied before composed is set. Setting composed also lets the holder finish, after which
    // released would be true even if the command had not waited.
    const bool releasedBeforeComposing = released;
    // Ends the holder's wait in case the command never asked for the lock, so that join cannot
    // hang.
    composed = true;
    holder.join();
    // The flags go back before the checks, so the fixture shuts down a viewer that is not marked
    // as playing.
    seq.m_bPlaying = FALSE;
    seq.m_bReady = TRUE;
    EXPECT_TRUE(releasedBeforeComposing);
    // Waiting is not enough: the composition must still have happened, and with chrominance off it
    // gives grey 200.
    EXPECT_EQ(Pixel(0), Grey(200));
}

TEST_F(ModesTest, AboutCommandShowsTheAboutBox) {
    StartSmall();
    // Nothing is checked inside the dialog; WhenDialogOpens records the title before it runs the
    // script, and OK lets the command return.
    WhenDialogOpens([](CDialog& dialog) { Press(dialog, IDOK); });
    Frame().OnCommand(ID_APP_ABOUT);
    EXPECT_EQ(m_dialogTitle, "About ostrand");
}

} // namespace
