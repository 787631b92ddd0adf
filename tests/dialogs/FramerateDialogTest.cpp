/*
 * Checks how the frame rate dialog reads, refuses and shows a rate. Two helpers each run a fresh
 * dialog: one types a text and presses OK, the other only reads the opening text and cancels. The
 * tests compare accepted rates exactly and look in the fixture's message list, which must stay
 * empty when a value is accepted.
 */
#include "DialogTestSupport.h"

#include "GermanLocale.h"
#include "dialogs/CFramerateDialog.h"

#include <QLineEdit>

namespace {

using FramerateDialogTest = DialogTest;

// The range a stored rate is taken back in at the next start (it was 0 to 501, so 500.5 chosen
// here came back as 30).
const std::string kRange = "Enter a number between 0 and 500.";

struct Outcome {
    int result = 0;
    QString shown;
    double rate = 0.0;
};

// Opens the dialog with `initial`, types `typed` and presses OK; a refused value is cancelled
// after the checks of `whileOpen`.
Outcome TypeAndPressOk(double initial, const QString& typed,
                       const std::function<void(const CDialog&)>& whileOpen = {}) {
    CFramerateDialog dialog;
    dialog.m_dRate = initial;
    Outcome outcome;
    outcome.result = RunModal(dialog, [&] {
        outcome.shown = EditOf(dialog, IDC_FRAMERATE)->text();
        TypeOver(EditOf(dialog, IDC_FRAMERATE), typed);
        PressButton(dialog, IDOK);
        // A closed dialog means OK was accepted. After a refusal it is still open, and Cancel has
        // to close it, or RunModal reports a failure.
        if (!dialog.isVisible()) return;
        if (whileOpen) whileOpen(dialog);
        PressButton(dialog, IDCANCEL);
    });
    outcome.rate = dialog.m_dRate;
    return outcome;
}

QString ShownFor(double rate) {
    CFramerateDialog dialog;
    dialog.m_dRate = rate;
    QString shown;
    RunModal(dialog, [&] {
        shown = EditOf(dialog, IDC_FRAMERATE)->text();
        PressButton(dialog, IDCANCEL);
    });
    return shown;
}

// Reading stops at the first character that cannot continue the number: 25fps gives 25 and 12,5
// gives 12. Both bounds are included.
TEST_F(FramerateDialogTest, AcceptsNumbersFrom0To500ReadLikeScanf) {
    const struct {
        const char* typed;
        double rate;
    } cases[] = {
        {"0", 0.0},     {"500", 500.0}, {"25fps", 25.0}, {"  29.97", 29.97},
        {"12,5", 12.0}, {"5e2", 500.0}, {"+7.5 ", 7.5},  {"0.0000001", 1e-7},
    };
    for (const auto& c : cases) {
        const Outcome outcome = TypeAndPressOk(30.0, c.typed);
        EXPECT_EQ(outcome.result, IDOK) << c.typed;
        EXPECT_EQ(outcome.rate, c.rate) << c.typed;
    }
    EXPECT_TRUE(m_messages.empty());
}

// 500.000000000001 is still a double above 500, so the bound has no tolerance. 1e400 is beyond a
// double's range and nan fails every ordered comparison, yet both must get the range message. Text
// without a leading number gets the other one.
TEST_F(FramerateDialogTest, RefusesWithTheFocusBackOnTheField) {
    const struct {
        QString typed;
        std::string message;
    } cases[] = {
        {"-1", kRange},
        {"500.5", kRange},
        {"501", kRange},
        {"500.000000000001", kRange},
        {"1e400", kRange},
        {"nan", kRange},
        {"", "Enter a number."},
        {"fps", "Enter a number."},
        {"   ", "Enter a number."},
        // Only the first 399 characters are read.
        {QString(399, ' ') + "7", "Enter a number."},
    };
    for (const auto& c : cases) {
        m_messages.clear();
        const Outcome outcome = TypeAndPressOk(30.0, c.typed, [](const CDialog& dialog) {
            ExpectFocusedAndSelected(dialog, IDC_FRAMERATE);
        });
        EXPECT_EQ(outcome.result, IDCANCEL) << c.typed.toStdString();
        ExpectOneExclamation(m_messages, c.message);
    }
}

// The 7 is character 399 and counts; one more space would push it out.
TEST_F(FramerateDialogTest, ReadsUpTo399Characters) {
    const Outcome outcome = TypeAndPressOk(30.0, QString(398, ' ') + "7");
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.rate, 7.0);
}

// 600 and -1 would be refused on OK, but they are shown as they are, and cancelling raises no
// message.
TEST_F(FramerateDialogTest, ShowsUpTo15SignificantDigitsWithoutRangeCheck) {
    const struct {
        double rate;
        const char* shown;
    } cases[] = {
        {30.0, "30"},   {29.97, "29.97"}, {0.0, "0"}, {1.0 / 3.0, "0.333333333333333"},
        {600.0, "600"}, {-1.0, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownFor(c.rate).toStdString(), c.shown);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FramerateDialogTest, GermanLocaleChangesNeitherReadingNorShowing) {
    GermanLocale german;
    if (!german.CLocaleSet())
        std::fprintf(stderr, "no German C locale available; only Qt's locale is German\n");

    EXPECT_EQ(ShownFor(29.97), "29.97");
    EXPECT_EQ(ShownFor(0.5), "0.5");
    EXPECT_EQ(TypeAndPressOk(30.0, "12.5").rate, 12.5);
    EXPECT_EQ(TypeAndPressOk(30.0, "12,5").rate, 12.0);
    EXPECT_TRUE(m_messages.empty());
    // If the comma were the decimal sign, reading would stop at the point and accept 500; the
    // refusal shows that .5 was read.
    TypeAndPressOk(30.0, "500.5");
    ExpectOneExclamation(m_messages, kRange);
}

} // namespace
