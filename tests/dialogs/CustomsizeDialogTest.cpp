/*
 * Checks which sizes the custom size dialog takes, which it refuses, and what it says and focuses
 * when it refuses. Most cases go through TypeAndPressOk, which types a size, presses OK and
 * returns the result with the dialog's members. Messages gather in the fixture's m_messages, where
 * the tests look for them afterwards.
 */
#include "DialogTestSupport.h"

#include "dialogs/CCustomsizeDialog.h"

#include <QLineEdit>

namespace {

using CustomsizeDialogTest = DialogTest;

// The refusal of a number outside the range; text without a number gets a different message.
const std::string kRange = "Enter an integer between 1 and 8192.";

// The dialog's result and its two members as they stand after it has closed.
struct Outcome {
    int result = 0;
    int width = 0;
    int height = 0;
};

// Opens the dialog at 352x288, types both fields and presses OK; a refused size is cancelled
// after the checks of `whileOpen`.
Outcome TypeAndPressOk(const QString& width, const QString& height,
                       const std::function<void(const CDialog&)>& whileOpen = {}) {
    CCustomsizeDialog dialog;
    dialog.m_nCustomWidth = 352;
    dialog.m_nCustomHeight = 288;
    Outcome outcome;
    outcome.result = RunModal(dialog, [&] {
        TypeOver(EditOf(dialog, IDC_CUSTOM_WIDTH), width);
        TypeOver(EditOf(dialog, IDC_CUSTOM_HEIGHT), height);
        PressButton(dialog, IDOK);
        // OK has closed the dialog if the size was accepted. Otherwise it is still open, and
        // Cancel below ends it, so a refused size is seen by the callers as IDCANCEL.
        if (!dialog.isVisible()) return;
        if (whileOpen) whileOpen(dialog);
        PressButton(dialog, IDCANCEL);
    });
    outcome.width = dialog.m_nCustomWidth;
    outcome.height = dialog.m_nCustomHeight;
    return outcome;
}

TEST_F(CustomsizeDialogTest, ShowsTheSizeItOpensWith) {
    CCustomsizeDialog dialog;
    dialog.m_nCustomWidth = 1920;
    dialog.m_nCustomHeight = 1080;
    QString width, height;
    RunModal(dialog, [&] {
        width = EditOf(dialog, IDC_CUSTOM_WIDTH)->text();
        height = EditOf(dialog, IDC_CUSTOM_HEIGHT)->text();
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(width, "1920");
    EXPECT_EQ(height, "1080");
}

TEST_F(CustomsizeDialogTest, AcceptsEachSideFrom1To8192) {
    // Both ends of the range, and the lenient reading of a number: leading blanks are skipped and
    // text behind the digits is ignored, so "144 pixels" is 144.
    const struct {
        const char* width;
        const char* height;
        int w, h;
    } cases[] = {
        {"8192", "8192", 8192, 8192},
        {"1", "1", 1, 1},
        {" 176", "144 pixels", 176, 144},
    };
    for (const auto& c : cases) {
        const Outcome outcome = TypeAndPressOk(c.width, c.height);
        EXPECT_EQ(outcome.result, IDOK) << c.width << "x" << c.height;
        EXPECT_EQ(outcome.width, c.w);
        EXPECT_EQ(outcome.height, c.h);
    }
    EXPECT_TRUE(m_messages.empty());
}

// A bad width is reported before the height is looked at: the height stays unread even when
// it is bad too.
TEST_F(CustomsizeDialogTest, RefusesTheWidthBeforeReadingTheHeight) {
    // "x" alone would give "Enter an integer."; the single range message therefore comes from the
    // width.
    const Outcome outcome = TypeAndPressOk("0", "x", [](const CDialog& dialog) {
        ExpectFocusedAndSelected(dialog, IDC_CUSTOM_WIDTH);
    });
    EXPECT_EQ(outcome.result, IDCANCEL);
    ExpectOneExclamation(m_messages, kRange);
    EXPECT_EQ(outcome.height, 288);
}

TEST_F(CustomsizeDialogTest, RefusesTheHeightWithTheFocusOnIt) {
    // 176 passes, so the dialog gets as far as the height, and 9000 is above 8192.
    const Outcome outcome = TypeAndPressOk("176", "9000", [](const CDialog& dialog) {
        ExpectFocusedAndSelected(dialog, IDC_CUSTOM_HEIGHT);
    });
    EXPECT_EQ(outcome.result, IDCANCEL);
    ExpectOneExclamation(m_messages, kRange);
}

TEST_F(CustomsizeDialogTest, RefusesWhatIsNoSideLength) {
    // Nothing or no digits asks for an integer; a number outside the range names the range.
    // 4294967297 is 2^32 + 1 and would become a valid 1 if cut to 32 bits; the twenty nines do not
    // fit 64 bits either.
    const struct {
        const char* width;
        const char* height;
        std::string message;
        // The control that must have the focus, with its text selected, after the refusal.
        int faulty;
    } cases[] = {
        {"", "144", "Enter an integer.", IDC_CUSTOM_WIDTH},
        {"176", "abc", "Enter an integer.", IDC_CUSTOM_HEIGHT},
        {"-176", "144", kRange, IDC_CUSTOM_WIDTH},
        {"8193", "144", kRange, IDC_CUSTOM_WIDTH},
        // Too large for 32 bits: refused, never wrapped round into the range.
        {"4294967297", "144", kRange, IDC_CUSTOM_WIDTH},
        {"176", "99999999999999999999", kRange, IDC_CUSTOM_HEIGHT},
    };
    for (const auto& c : cases) {
        // One message is expected per case, so those of the case before must go.
        m_messages.clear();
        const Outcome outcome = TypeAndPressOk(c.width, c.height, [&](const CDialog& dialog) {
            ExpectFocusedAndSelected(dialog, c.faulty);
        });
        EXPECT_EQ(outcome.result, IDCANCEL) << c.width << "x" << c.height;
        ExpectOneExclamation(m_messages, c.message);
    }
}

} // namespace
