/*
 * Checks the delta scale dialog, whose drop-down list offers fixed powers of two: which entry it
 * opens on for a given scale, and what OK and Cancel leave in m_nScale. The scale is set before
 * the dialog runs, the list is read and operated while it is open, and the member is compared
 * after it closes.
 */
#include "DialogTestSupport.h"

#include "dialogs/CDeltascaleDialog.h"

#include <QComboBox>
#include <QtTest/QTest>

namespace {

using DeltascaleDialogTest = DialogTest;

// Null if the control is missing or is no combo box.
QComboBox* ListOf(const CDialog& dialog) {
    return qobject_cast<QComboBox*>(dialog.GetDlgItem(IDC_DELTASCALE));
}

TEST_F(DeltascaleDialogTest, ListsThePowersOfTwoUpTo128) {
    CDeltascaleDialog dialog;
    QComboBox* list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    EXPECT_EQ(entries, QStringList({"1", "2", "4", "8", "16", "32", "64", "128"}));
}

// Opens on the largest power of two not above the scale, and OK stores that power.
TEST_F(DeltascaleDialogTest, OpensOnThePowerOfTwoBelowTheScale) {
    // 3 falls between 2 and 4 and opens on 2, 100 opens on 64, and 255 is the last scale that
    // still opens on 128. Zero and negative scales have no power below them and open on 1.
    const struct {
        int scale;
        const char* selected;
    } cases[] = {
        {1, "1"}, {2, "2"}, {3, "2"}, {100, "64"}, {128, "128"}, {255, "128"}, {0, "1"}, {-4, "1"},
    };
    for (const auto& c : cases) {
        CDeltascaleDialog dialog;
        dialog.m_nScale = c.scale;
        QString selected;
        QWidget* focus = nullptr;
        const int result = RunModal(dialog, [&] {
            selected = ListOf(dialog)->currentText();
            // The focus starts on OK, not on the list.
            focus = dialog.focusWidget();
            PressButton(dialog, IDOK);
        });
        EXPECT_EQ(selected.toStdString(), c.selected) << c.scale;
        EXPECT_EQ(focus, dialog.GetDlgItem(IDOK)) << c.scale;
        EXPECT_EQ(result, IDOK);
        // OK replaces the scale even if the user touched nothing: 100 comes back as 64.
        EXPECT_EQ(dialog.m_nScale, std::stoi(c.selected));
    }
    EXPECT_TRUE(m_messages.empty());
}

// From 256 on nothing is selected, and OK is refused until an entry is chosen.
TEST_F(DeltascaleDialogTest, BeyondTheListNothingIsSelected) {
    for (int scale : {256, 1000}) {
        m_messages.clear();
        CDeltascaleDialog dialog;
        dialog.m_nScale = scale;
        // Starts at a valid index, so the -1 expected below must have come from the list.
        int selectedIndex = 0;
        QWidget* focusAfterRefusal = nullptr;
        const int result = RunModal(dialog, [&] {
            selectedIndex = ListOf(dialog)->currentIndex();
            PressButton(dialog, IDOK);
            ASSERT_TRUE(dialog.isVisible());
            focusAfterRefusal = dialog.focusWidget();
            // Pressed again without a choice: the first refusal must not have selected anything,
            // so a second message follows.
            PressButton(dialog, IDOK);
            // End moves to the last entry, 128, and the next OK is accepted.
            QTest::keyClick(ListOf(dialog), Qt::Key_End);
            PressButton(dialog, IDOK);
        });
        EXPECT_EQ(selectedIndex, -1);
        // Guards the indexing below: two refusals and nothing from the accepted OK.
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_EQ(m_messages[0].text, "Enter an integer.");
        EXPECT_EQ(m_messages[0].type, MB_ICONEXCLAMATION);
        EXPECT_EQ(focusAfterRefusal, ListOf(dialog));
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_nScale, 128);
    }
}

TEST_F(DeltascaleDialogTest, CancelKeepsTheScale) {
    CDeltascaleDialog dialog;
    // 3 is not in the list: the dialog opens on 2 and End moves to 128, so a 3 afterwards shows
    // that Cancel stored neither.
    dialog.m_nScale = 3;
    const int result = RunModal(dialog, [&] {
        QTest::keyClick(ListOf(dialog), Qt::Key_End);
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.m_nScale, 3);
}

} // namespace
