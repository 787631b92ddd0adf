/*
 * Checks which frame numbers a dialog accepts between 1 and a given count. A helper opens a dialog
 * for one typed text, presses OK, cancels if it stays open, and returns the result with the frame
 * the dialog then holds. The last test instead keeps a single dialog open through several
 * refusals. The recorded messages tell a number out of range from text that is no number.
 */
#include "DialogTestSupport.h"

#include "dialogs/CGotoDialog.h"

#include <QLineEdit>
#include <QtTest/QTest>

namespace {

using GotoDialogTest = DialogTest;

struct Outcome {
    int result = 0;
    int frame = 0;
};

// Opens the dialog for a sequence of maxFrame frames, types `typed` and presses OK; a refused
// number is cancelled after the checks of `whileOpen`.
Outcome TypeAndPressOk(int maxFrame, const QString& typed,
                       const std::function<void(const CDialog&)>& whileOpen = {}) {
    CGotoDialog dialog;
    dialog.m_nFrame = 1;
    dialog.m_nMaxFrame = maxFrame;
    Outcome outcome;
    outcome.result = RunModal(dialog, [&] {
        TypeOver(EditOf(dialog, IDC_GOTOFRAME), typed);
        PressButton(dialog, IDOK);
        if (!dialog.isVisible()) return;
        if (whileOpen) whileOpen(dialog);
        PressButton(dialog, IDCANCEL);
    });
    outcome.frame = dialog.m_nFrame;
    return outcome;
}

// Letters after the number are ignored, so 12abc gives 12. After 62 blanks the 9 is character 63,
// the last one read.
TEST_F(GotoDialogTest, AcceptsFrom1ToTheFrameCount) {
    const struct {
        QString typed;
        int frame;
    } cases[] = {
        {"100", 100},
        {"1", 1},
        {"12abc", 12},
        {"\t 50", 50},
        // Only the first 63 characters are read.
        {QString(62, ' ') + "9", 9},
    };
    for (const auto& c : cases) {
        const Outcome outcome = TypeAndPressOk(100, c.typed);
        EXPECT_EQ(outcome.result, IDOK) << c.typed.toStdString();
        EXPECT_EQ(outcome.frame, c.frame);
    }
    EXPECT_TRUE(m_messages.empty());
}

// 63 blanks push the 9 to character 64, so only blanks are read and the message is the one for no
// number, not for the range.
TEST_F(GotoDialogTest, RefusesOutside1ToTheFrameCount) {
    const struct {
        QString typed;
        std::string message;
    } cases[] = {
        {"101", "Enter an integer between 1 and 100."},
        {"0", "Enter an integer between 1 and 100."},
        {"-5", "Enter an integer between 1 and 100."},
        {"", "Enter an integer."},
        {"frame 5", "Enter an integer."},
        {QString(63, ' ') + "9", "Enter an integer."},
    };
    for (const auto& c : cases) {
        // Each case expects exactly one message, so those of the case before must go.
        m_messages.clear();
        const Outcome outcome = TypeAndPressOk(100, c.typed, [](const CDialog& dialog) {
            ExpectFocusedAndSelected(dialog, IDC_GOTOFRAME);
        });
        EXPECT_EQ(outcome.result, IDCANCEL) << c.typed.toStdString();
        ExpectOneExclamation(m_messages, c.message);
    }
}

// A file shorter than one frame: every number is refused, and only Cancel closes the dialog.
TEST_F(GotoDialogTest, WithNoWholeFrameAcceptsNothing) {
    CGotoDialog dialog;
    dialog.m_nFrame = 1;
    dialog.m_nMaxFrame = 0;
    const int result = RunModal(dialog, [&] {
        // With a maximum of 0 the range is empty, so even 1 and the largest 32-bit int are
        // refused.
        for (const char* typed : {"1", "0", "-1", "100", "2147483647"}) {
            m_messages.clear();
            TypeOver(EditOf(dialog, IDC_GOTOFRAME), typed);
            PressButton(dialog, IDOK);
            EXPECT_TRUE(dialog.isVisible()) << typed;
            ExpectOneExclamation(m_messages, "Enter an integer between 1 and 0.");
        }
        m_messages.clear();
        // Return in the field must act like OK: one refusal, with the dialog left open.
        QTest::keyClick(EditOf(dialog, IDC_GOTOFRAME), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_messages.size(), 1u);
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
}

} // namespace
