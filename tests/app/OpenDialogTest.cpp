// The file-open dialogs (Open and Dual Open) as the user meets them, on the offscreen platform:
// files whose names are not UTF-8 (Latin-1 "café.yuv"), which Qt's own list leaves out, are
// listed below it and open as their exact bytes, chosen by double-click, by selection and Open,
// or by their shown name typed; names shown alike are told apart by the selection.
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"

#include "platform/CFileDialog.h"
#include "platform/OpenFileDialog.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

const QString kShownName = QString::fromUtf8("caf\xef\xbf\xbd.yuv"); // U+FFFD for the 0xE9

class OpenDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        CFileDialog::SetHandlerForTesting({}); // the real dialogs
        m_folder = m_files.Path().string();
        m_plain = m_files.Write("plain.yuv", std::vector<uint8_t>(38016, 128));
        m_latin1 = m_files.Write("caf\xe9.yuv", std::vector<uint8_t>(38016, 64));
        Store("lastfolder", QFile::decodeName(m_folder.c_str())); // the dialogs start here
        ASSERT_TRUE(Start({"176", "144"}));
    }

    // Runs command nID and, once its dialog shows, `drive` with it. A dialog the driving left
    // open is cancelled.
    void WithDialog(UINT nID, const std::function<void(OpenFileDialog&)>& drive) {
        bool driven = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<OpenFileDialog*>(QApplication::activeModalWidget());
            if (driven || !dialog || !dialog->isVisible()) return;
            driven = true;
            drive(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        poll.start();
        Frame().OnCommand(nID);
        EXPECT_TRUE(driven) << "no open dialog was shown";
    }

    static QListWidget& Unshown(OpenFileDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("namesNotInUtf8"));
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // A double-click as the window system delivers one: press, release, then the double-click
    // and its release.
    static void DoubleClick(QWidget& widget, QPoint at) {
        const QPointF global = widget.mapToGlobal(QPointF(at));
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&widget, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
    static void ClickOpen(OpenFileDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->isEnabled());
        open->click();
    }
    static void Type(OpenFileDialog& dialog, const QString& name) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
    }
    // The path the command opened: the document's file, or the dual one.
    std::string Opened(UINT nID) const {
        if (nID == ID_FILE_OPEN) return Doc().GetPathName();
        return Doc().m_seq.m_pDualFile ? Doc().m_seq.m_pDualFile->GetFilePath() : std::string();
    }
    // Dual Open needs a first file.
    void OpenFirstFor(UINT nID) {
        if (nID == ID_FILE_DUALOPEN) {
            ASSERT_TRUE(App().OpenDocumentFile(m_plain));
        }
    }

    TempDir m_files;
    std::string m_folder, m_plain, m_latin1;
};

const UINT kCommands[] = {ID_FILE_OPEN, ID_FILE_DUALOPEN};

TEST_F(OpenDialogTest, AFileNamedInLatin1IsListedAndOpensByDoubleClick) {
    for (const UINT nID : kCommands) {
        SCOPED_TRACE(nID == ID_FILE_OPEN ? "Open" : "Dual Open");
        OpenFirstFor(nID);
        WithDialog(nID, [&](OpenFileDialog& dialog) {
            QListWidget& list = Unshown(dialog);
            ASSERT_TRUE(list.isVisible());
            ASSERT_EQ(list.count(), 1);
            QListWidgetItem* item = list.item(0);
            EXPECT_EQ(item->text(), kShownName);
            DoubleClick(*list.viewport(), list.visualItemRect(item).center());
        });
        EXPECT_EQ(Opened(nID), m_latin1);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    }
    EXPECT_NE(Frame().windowTitle().indexOf(kShownName), -1) << Frame().windowTitle().toStdString();
}

TEST_F(OpenDialogTest, AFileNamedInLatin1OpensBySelectionOrItsShownNameAndOpen) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "selected");
        WithDialog(ID_FILE_OPEN, [&](OpenFileDialog& dialog) {
            if (typed)
                Type(dialog, kShownName);
            else
                Unshown(dialog).setCurrentRow(0);
            ClickOpen(dialog);
        });
        EXPECT_EQ(Doc().GetPathName(), m_latin1);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        ASSERT_TRUE(App().OpenDocumentFile(m_plain)); // for the next round
    }
}

TEST_F(OpenDialogTest, NamesShownAlikeAreToldApartByTheSelection) {
    const std::string other = m_files.Write("caf\xe8.yuv", std::vector<uint8_t>(38016, 32));
    WithDialog(ID_FILE_OPEN, [&](OpenFileDialog& dialog) {
        QListWidget& list = Unshown(dialog);
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.item(0)->text(), kShownName);
        EXPECT_EQ(list.item(1)->text(), kShownName);
        Type(dialog, kShownName);
        ClickOpen(dialog);
        EXPECT_TRUE(dialog.isVisible()) << "the typed name stands for two files";
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("Several files in " + m_folder), std::string::npos)
            << m_messages[0];
        list.setCurrentRow(0); // sorted by their bytes: 0xE8 first
        ClickOpen(dialog);
    });
    EXPECT_EQ(Doc().GetPathName(), other);
}

TEST_F(OpenDialogTest, OrdinaryNamesStillOpenThroughQtsList) {
    WithDialog(ID_FILE_OPEN, [&](OpenFileDialog& dialog) {
        Type(dialog, QStringLiteral("plain.yuv"));
        ClickOpen(dialog);
    });
    EXPECT_EQ(Doc().GetPathName(), m_plain);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(OpenDialogTest, TheListIsHiddenWhereEveryNameIsUtf8AndFollowsTheFilter) {
    TempDir plainOnly;
    plainOnly.Write("clip.yuv", std::vector<uint8_t>(38016, 128));
    m_files.Write("not\xff video.txt", std::vector<uint8_t>(4, 0));
    WithDialog(ID_FILE_OPEN, [&](OpenFileDialog& dialog) {
        QListWidget& list = Unshown(dialog);
        EXPECT_EQ(list.count(), 1); // raw video files only
        dialog.selectNameFilter(QStringLiteral("All Files (*)"));
        EXPECT_EQ(list.count(), 2);
        dialog.setDirectory(QFile::decodeName(plainOnly.Path().string().c_str()));
        EXPECT_EQ(list.count(), 0);
        EXPECT_FALSE(list.isVisible());
    });
}

} // namespace
