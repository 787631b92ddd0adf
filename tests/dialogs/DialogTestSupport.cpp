/*
 * Drives modal dialogs from tests through simulated keys and clicks. The fixture records message
 * boxes and answers each with OK, so none waits for a user. RunModal queues the script before it
 * blocks in the dialog, and the script then reaches fields and buttons by ID.
 */
#include "DialogTestSupport.h"

#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

void DialogTest::SetUp() {
    SetMessageBoxHandler([this](const std::string& text, unsigned type) {
        m_messages.push_back({text, type});
        return IDOK;
    });
}

void DialogTest::TearDown() {
    // The handler holds this fixture's pointer and must not outlive it.
    SetMessageBoxHandler({});
}

int RunModal(CDialog& dialog, const std::function<void()>& script) {
    // Fires once DoModal runs its event loop; the captured references stay valid because this
    // function is still waiting in that call.
    QTimer::singleShot(0, &dialog, [&] {
        script();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the script left the dialog open";
            dialog.EndDialog(IDCANCEL);
        }
    });
    return dialog.DoModal();
}

QLineEdit* EditOf(const CDialog& dialog, int nIDC) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(nIDC));
    EXPECT_NE(edit, nullptr) << "no edit field " << nIDC;
    return edit;
}

void TypeOver(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    // No key is sent for an empty string, so Backspace deletes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

void PressButton(const CDialog& dialog, int nID) {
    QWidget* button = dialog.GetDlgItem(nID);
    ASSERT_NE(button, nullptr) << "no button " << nID;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ExpectOneExclamation(const std::vector<RecordedMessage>& messages, const std::string& text) {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].type, MB_ICONEXCLAMATION);
}

void ExpectFocusedAndSelected(const CDialog& dialog, int nIDC) {
    QLineEdit* edit = EditOf(dialog, nIDC);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(dialog.focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), edit->text());
}
