/*
 * Checks the texts, the default button and the ways of closing the About dialog. The first test
 * walks the controls in the order GetControls returns them and compares the collected texts by
 * position; the second runs the dialog and closes it by button and by key.
 */
#include "DialogTestSupport.h"

#include "dialogs/CAboutDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

using AboutDlgTest = DialogTest;

// The order matters as much as the wording: a control moved in the template shifts the indices
// below. The dialog is never run, so its texts must be complete once it is constructed.
TEST_F(AboutDlgTest, ShowsItsTextsInTemplateOrder) {
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "About ostrand");

    std::vector<std::string> texts;
    for (QWidget* control : dialog.GetControls()) {
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // Plain text: "<width>" must show, not vanish as markup.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            // Labels and buttons go into one list, which is how OK comes to stand at index 1
            // between two labels.
            texts.push_back(label->text().toStdString());
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            // Holds for each button met, so a second button beside OK would fail here.
            EXPECT_EQ(control, dialog.GetDlgItem(IDOK));
            EXPECT_TRUE(button->isDefault());
            texts.push_back(button->text().toStdString());
        }
    }
    // Eight labels and one button. It is an ASSERT because the lines below index up to 8 and would
    // read past a shorter list.
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0], "ostrand Version 2.6.1");
    EXPECT_EQ(texts[1], "OK");
    EXPECT_FALSE(texts[2].empty()); // our own notice
    EXPECT_EQ(texts[3], "There are different ways to open sequences:\n\n"
                        "  - Use the File menu to open sequences.\n"
                        "  - Drag file onto the executable or its shortcut.");
    EXPECT_EQ(texts[4], "Command prompt options:\n\n"
                        "  ostrand\n"
                        "    Launch empty viewer.\n\n"
                        "  ostrand <width> <height> [<framerate>]\n"
                        "    Launch empty viewer using specified parameters.");
    EXPECT_EQ(texts[5], "  ostrand <filename>\n"
                        "    Open one file.\n\n"
                        "  ostrand <width> <height> <framerate> <file1> [<file2>]\n"
                        "    Open one or two files with specified parameters.\n"
                        "    Note that width, height and framerate must be specified.");
    EXPECT_EQ(texts[6], "Keyboard shortcuts:\n"
                        "  Space: Play\n"
                        "  Period: Stop\n"
                        "  Left Arrow: Step Back\n"
                        "  Right Arrow: Step Forward\n"
                        "  g: Goto Frame\n"
                        "  z: Zoom toggle\n"
                        " Ctrl-o: Open File\n"
                        "  q: Quit");
    EXPECT_FALSE(texts[7].empty()); // our own notice
    EXPECT_EQ(texts[8], "  - Drag files into an already-open viewer window. Dragging\n"
                        "      works in dual-display mode, too.\n"
                        "  - Launch viewer at a command prompt.");
}

TEST_F(AboutDlgTest, OkAndEscapeClose) {
    CAboutDlg ok;
    EXPECT_EQ(RunModal(ok, [&] { PressButton(ok, IDOK); }), IDOK);
    CAboutDlg escape;
    // With no Cancel button to press, Escape must still end the dialog with IDCANCEL and not with
    // the result of OK.
    EXPECT_EQ(RunModal(escape, [&] { QTest::keyClick(&escape, Qt::Key_Escape); }), IDCANCEL);
    // Neither way of closing may bring up a message box.
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
