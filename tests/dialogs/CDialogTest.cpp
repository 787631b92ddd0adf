// What every dialog shares: ownership while it runs, the default button, the keys that close
// it, tab order, layout in dialog units, and the focus it opens with.
#include "DialogTestSupport.h"

#include "dialogs/CAboutDlg.h"
#include "dialogs/CCustomsizeDialog.h"
#include "dialogs/CDeltascaleDialog.h"
#include "dialogs/CFramerateDialog.h"
#include "dialogs/CGotoDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest/QTest>

#include <memory>

namespace {

using CDialogTest = DialogTest;

TEST_F(CDialogTest, OwnedByTheMainWindowOnlyWhileRunning) {
    QMainWindow mainWindow;
    mainWindow.show();
    CGotoDialog dialog;
    // Noted inside the run and checked after it, because the owner is gone again by then.
    QWidget* ownerWhileRunning = nullptr;
    bool windowWhileRunning = false;
    RunModal(dialog, [&] {
        ownerWhileRunning = dialog.parentWidget();
        windowWhileRunning = dialog.isWindow();
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(ownerWhileRunning, &mainWindow);
    // A Qt widget with a parent is normally drawn inside it; the dialog must stay a window of its
    // own while it is owned.
    EXPECT_TRUE(windowWhileRunning);
    // Qt parents delete their children, so a dialog held on the stack should not remain a child
    // once it has run.
    EXPECT_EQ(dialog.parentWidget(), nullptr);
}

TEST_F(CDialogTest, WithoutMainWindowRunsUnowned) {
    CGotoDialog dialog;
    // Starts as a value no parent can have, so the null below proves that the steps ran and found
    // no owner.
    QWidget* ownerWhileRunning = &dialog;
    RunModal(dialog, [&] {
        ownerWhileRunning = dialog.parentWidget();
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(ownerWhileRunning, nullptr);
}

TEST_F(CDialogTest, EnterInAFieldPressesOk) {
    CGotoDialog dialog;
    // Makes 5 an acceptable frame, so that OK is not refused.
    dialog.m_nMaxFrame = 10;
    const int result = RunModal(dialog, [&] {
        TypeOver(EditOf(dialog, IDC_GOTOFRAME), "5");
        // The key goes to the field, not to the button: it is the dialog that must turn it into
        // OK.
        QTest::keyClick(EditOf(dialog, IDC_GOTOFRAME), Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nFrame, 5);
    auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK));
    auto* cancel = qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL));
    ASSERT_TRUE(ok && cancel);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());
}

// Escape, the Cancel button and the window's close button all end the dialog with IDCANCEL;
// none reads the fields, so nothing is refused and the members keep their values.
TEST_F(CDialogTest, CancelInEveryFormReadsNothing) {
    const std::function<void(CDialog&)> cancels[] = {
        [](CDialog& d) { QTest::keyClick(EditOf(d, IDC_CUSTOM_WIDTH), Qt::Key_Escape); },
        [](CDialog& d) { PressButton(d, IDCANCEL); },
        [](CDialog& d) { d.close(); },
    };
    // A new dialog for each way, as the one before has already been closed.
    for (const auto& cancel : cancels) {
        CCustomsizeDialog dialog;
        dialog.m_nCustomWidth = 352;
        dialog.m_nCustomHeight = 288;
        const int result = RunModal(dialog, [&] {
            // OK would refuse 0 with a message and would store 640, so a Cancel that read either
            // field shows up in the messages or the members.
            TypeOver(EditOf(dialog, IDC_CUSTOM_WIDTH), "0");
            TypeOver(EditOf(dialog, IDC_CUSTOM_HEIGHT), "640");
            cancel(dialog);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(dialog.m_nCustomWidth, 352);
        EXPECT_EQ(dialog.m_nCustomHeight, 288);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(CDialogTest, TabOrderIsTemplateOrder) {
    CCustomsizeDialog dialog;
    std::vector<QWidget*> order;
    RunModal(dialog, [&] {
        QWidget* first = dialog.GetDlgItem(IDC_CUSTOM_WIDTH);
        QWidget* w = first;
        // The focus chain is a ring that also passes through widgets without a tab stop, which are
        // skipped. The limit of 10 ends a walk that keeps meeting tab stops without returning to
        // its start.
        do {
            if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
            w = w->nextInFocusChain();
        } while (w != first && order.size() < 10);
        PressButton(dialog, IDCANCEL);
    });
    const std::vector<QWidget*> expected = {dialog.GetDlgItem(IDC_CUSTOM_WIDTH),
                                            dialog.GetDlgItem(IDC_CUSTOM_HEIGHT),
                                            dialog.GetDlgItem(IDOK), dialog.GetDlgItem(IDCANCEL)};
    EXPECT_EQ(order, expected);
}

TEST_F(CDialogTest, LaidOutInDialogUnitsOfTheApplicationFont) {
    const QFont previous = QApplication::font();
    QFont big = previous;
    big.setPixelSize(30);
    // The large font is in force only while the dialog is constructed, so the units must be
    // measured then; a dialog that looked at the font later would come out smaller.
    QApplication::setFont(big);
    CCustomsizeDialog dialog;
    QApplication::setFont(previous);

    const DialogBaseUnits base = dialog.GetBaseUnits();
    // At least the metrics of the font, not exactly: the units may be wider than the font alone
    // asks for.
    EXPECT_GE(base.cy, QFontMetrics(big).height());
    const int alphabet =
        QFontMetrics(big).horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    EXPECT_GE(base.cx, BaseUnitsFromMetrics(alphabet, 0).cx);
    // The template's own numbers: OK starts at 199 and is 50 wide, so it ends at 249 and leaves 7
    // of the dialog's 256 units to its right.
    const DialogRect ok = MapDialogRect({199, 7, 50, 14}, base);
    EXPECT_EQ(dialog.GetDlgItem(IDOK)->geometry(), QRect(ok.x, ok.y, ok.cx, ok.cy));
    const DialogRect width = MapDialogRect({37, 17, 59, 14}, base);
    EXPECT_EQ(dialog.GetDlgItem(IDC_CUSTOM_WIDTH)->geometry(),
              QRect(width.x, width.y, width.cx, width.cy));
    EXPECT_EQ(dialog.size(),
              QSize(DialogUnitsToPixelsX(256, base), DialogUnitsToPixelsY(50, base)));
    // Equal limits mean that the user cannot resize the dialog, whose controls have fixed places.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

// Templates were drawn for a narrow font: with the wider fonts of Linux desktops, and with a
// large one, every line of every label still fits its place without wrapping.
TEST_F(CDialogTest, NoLabelIsCutOff) {
    const QFont previous = QApplication::font();
    QFont big = previous;
    big.setPointSize(20);
    for (const QFont& font : {previous, big}) {
        QApplication::setFont(font);
        // Built anew for each font, after it is set, since a dialog takes its units from the font
        // at construction.
        std::vector<std::unique_ptr<CDialog>> dialogs;
        dialogs.push_back(std::make_unique<CAboutDlg>());
        dialogs.push_back(std::make_unique<CCustomsizeDialog>());
        dialogs.push_back(std::make_unique<CDeltascaleDialog>());
        dialogs.push_back(std::make_unique<CFramerateDialog>());
        dialogs.push_back(std::make_unique<CGotoDialog>());
        for (const auto& dialog : dialogs) {
            for (QWidget* control : dialog->GetControls()) {
                auto* label = qobject_cast<QLabel*>(control);
                if (!label) continue;
                const QFontMetrics metrics(label->font());
                const QStringList lines = label->text().split(u'\n');
                // Each line is measured by itself, as the widest one decides whether the label
                // would have to wrap.
                for (const QString& line : lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), label->width())
                        << line.toStdString();
                // The last line needs its height but no spacing after it: three lines with a
                // spacing of 20 and a height of 18 take 2 * 20 + 18 = 58 pixels.
                EXPECT_LE((lines.size() - 1) * metrics.lineSpacing() + metrics.height(),
                          label->height())
                    << lines.front().toStdString();
                EXPECT_TRUE(dialog->rect().contains(label->geometry()));
            }
        }
    }
    // The font belongs to the whole application and would carry over into later tests. The checks
    // above are EXPECTs, so a failure still gets here.
    QApplication::setFont(previous);
}

// The first tab stop takes the focus with its text selected, so typing replaces the number.
TEST_F(CDialogTest, OpensWithTheFirstFieldSelected) {
    CGotoDialog dialog;
    dialog.m_nFrame = 7;
    dialog.m_nMaxFrame = 100;
    QString shown;
    const int result = RunModal(dialog, [&] {
        shown = EditOf(dialog, IDC_GOTOFRAME)->text();
        ExpectFocusedAndSelected(dialog, IDC_GOTOFRAME);
        // Typed without clearing the field first: were the 7 not selected, the result would be 742
        // or 427, not 42, and both lie above the maximum of 100.
        QTest::keyClicks(EditOf(dialog, IDC_GOTOFRAME), "42");
        PressButton(dialog, IDOK);
    });
    EXPECT_EQ(shown, "7");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nFrame, 42);
}

} // namespace
