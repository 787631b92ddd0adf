// Start-up failures and what the framework reports for the program.
#include "tests/app/AppTestSupport.h"

#include "platform/AfxMessageBox.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"
#include "platform/CommandGuard.h"
#include "resources/Resource.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <new>

namespace {

using StartupTest = GuiTest;

TEST_F(StartupTest, AWindowThatCannotBeMadeEndsStartUp) {
    CMainFrame::FailNextCreationForTesting();
    EXPECT_FALSE(Start());
    EXPECT_EQ(m_messages, std::vector<std::string>{"Failed to create empty document."});
    EXPECT_EQ(App().m_pMainWnd, nullptr);
}

TEST_F(StartupTest, ASizeTheViewerCannotHoldFallsBackWithAMessage) {
    ASSERT_TRUE(Start({"100000", "100000"}));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("100000x100000"), std::string::npos) << m_messages[0];
    EXPECT_EQ(Doc().m_seq.m_nWidth, 352);
    EXPECT_EQ(Doc().m_seq.m_nHeight, 288);
    EXPECT_EQ(Stored("width"), "352");
    EXPECT_EQ(Stored("height"), "288");
}

// Words starting with "/" are switches, so files on the command line are named relatively.
TEST_F(StartupTest, ACommandLineFileThatCannotBeOpenedIsReported) {
    ASSERT_TRUE(Start({"no/such/folder/clip.yuv"}));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("no/such/folder/clip.yuv"), std::string::npos) << m_messages[0];
    EXPECT_TRUE(Frame().isVisible()); // start-up goes on
}

TEST_F(StartupTest, CommandLineFilesStayOutOfTheRecentFileList) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/clip.yuv";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(38016, '\x80'));
    file.close();
    const QByteArray relative = QDir::current().relativeFilePath(path).toLocal8Bit();
    ASSERT_TRUE(Start({"176", "144", "25", relative.constData()}));
    EXPECT_EQ(App().m_cmdInfo.m_nParamCount, 4);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(App().GetRecentFileList()->GetCount(), 0);
    EXPECT_TRUE(Doc().GetPathName().empty());
}

TEST_F(StartupTest, ExitClosesTheDocument) {
    for (int route = 0; route < 2; ++route) {
        SCOPED_TRACE(route);
        ASSERT_TRUE(Start());
        if (route == 0)
            Frame().OnCommand(ID_APP_EXIT);
        else
            Frame().close(); // the window's close button
        EXPECT_TRUE(App().GetDocTemplate()->IsDocumentClosed());
    }
}

TEST(CommandGuard, ErrorsEscapingACommandAreReportedInPlainWords) {
    std::vector<std::string> messages;
    SetMessageBoxHandler([&](const std::string& text, unsigned) {
        messages.push_back(text);
        return IDOK;
    });
    bool after = false;
    EXPECT_FALSE(RunCommandReportingErrors([&] {
        CFileException::ThrowOsError(EIO, "/videos/clip.yuv");
        after = true;
    }));
    EXPECT_FALSE(after); // the command is abandoned
    EXPECT_FALSE(RunCommandReportingErrors([] { throw std::bad_alloc(); }));
    EXPECT_TRUE(RunCommandReportingErrors([] {}));
    SetMessageBoxHandler({});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("/videos/clip.yuv"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("I/O error"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("memory"), std::string::npos) << messages[1];
}

} // namespace
