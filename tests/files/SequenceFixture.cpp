/*
 * Puts a viewer into a known state and drives it as a user would. A test writes its clips with
 * Sequence, starts the viewer with StartSmall and then sends commands. The helpers that answer a
 * dialog come before the command that opens it, since the answer has to be waiting when the dialog
 * appears.
 */
#include "SequenceFixture.h"

#include "platform/CFileDialog.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <vector>

void SequenceFixture::StartSmall(std::initializer_list<const char*> files) {
    std::vector<const char*> words{"16", "16", "25"};
    words.insert(words.end(), files.begin(), files.end());
    // A braced list has its length fixed at compile time, so each count needs its own call. At
    // most two files are passed on.
    switch (words.size()) {
    case 3:
        ASSERT_TRUE(Start({words[0], words[1], words[2]}));
        break;
    case 4:
        ASSERT_TRUE(Start({words[0], words[1], words[2], words[3]}));
        break;
    default:
        ASSERT_TRUE(Start({words[0], words[1], words[2], words[3], words[4]}));
        break;
    }
}

std::string SequenceFixture::Sequence(const std::string& name, int frames, int partialBytes,
                                      uint8_t base, int32_t frameBytes) const {
    std::vector<uint8_t> bytes;
    // With 3 frames and 100 partial bytes, k runs from 1 to 4 and adds 384, 384, 384 and 100
    // bytes. Values wrap past 255.
    for (int k = 1; k <= frames + (partialBytes > 0 ? 1 : 0); ++k) {
        const size_t count = k <= frames ? size_t(frameBytes) : size_t(partialBytes);
        bytes.insert(bytes.end(), count, static_cast<uint8_t>(base + k));
    }
    return m_dir.Write(name, bytes);
}

bool SequenceFixture::OpenThroughFramework(const std::string& path) {
    AnswerFileDialog(path);
    Frame().OnCommand(ID_FILE_OPEN);
    return Doc().m_seq.m_pFile && Doc().m_seq.m_pFile->GetFilePath() == path;
}

std::string SequenceFixture::FramePane() const {
    const CStatusBar& bar = Frame().m_wndStatusBar;
    return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_FRAME));
}

bool SequenceFixture::Enabled(UINT nID) {
    // The update pass sets the enabled states, so it has to run before the action is read.
    for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
        Frame().UpdateMenu(menu);
    Frame().UpdateControlBars();
    return Frame().GetCommandAction(nID)->isEnabled();
}

void SequenceFixture::WhenDialogOpens(std::function<void(CDialog&)> script) {
    // The timer fires once the dialog's own event loop runs. The script is captured by copy
    // because this call has returned by then.
    QTimer::singleShot(0, [script] {
        auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog opened";
            return;
        }
        script(*dialog);
        // A dialog left open would keep the command from returning and hang the test.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the script left the dialog open";
            dialog->EndDialog(IDCANCEL);
        }
    });
}

void SequenceFixture::Type(CDialog& dialog, int nIDC, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(nIDC));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void SequenceFixture::Press(CDialog& dialog, int nID) {
    QTest::mouseClick(dialog.GetDlgItem(nID), Qt::LeftButton);
}

void SequenceFixture::AnswerFileDialog(std::optional<std::string> path) {
    CFileDialog::SetHandlerForTesting([path] { return path; });
}
