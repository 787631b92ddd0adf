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

// The failure is armed before Start, because Start is what creates the window. Start must then
// return false, leave exactly one message and keep no main window pointer.
TEST_F(StartupTest, AWindowThatCannotBeMadeEndsStartUp) {
    CMainFrame::FailNextCreationForTesting();
    EXPECT_FALSE(Start());
    EXPECT_EQ(m_messages, std::vector<std::string>{"Failed to create empty document."});
    EXPECT_EQ(App().m_pMainWnd, nullptr);
}

// An impossible size does not end start-up: Start still succeeds, the message names the refused
// size, and 352x288 is both used and stored. 100000 x 100000 would be 10,000,000,000 luma samples.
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
    // One 4:2:0 frame of the size given below: 176 * 144 * 3 / 2 = 38016 bytes.
    file.write(QByteArray(38016, '\x80'));
    file.close();
    // Kept in a named variable because Start receives a bare pointer into its buffer.
    const QByteArray relative = QDir::current().relativeFilePath(path).toLocal8Bit();
    ASSERT_TRUE(Start({"176", "144", "25", relative.constData()}));
    // Width, height, rate and file each count as one word.
    EXPECT_EQ(App().m_cmdInfo.m_nParamCount, 4);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(App().GetRecentFileList()->GetCount(), 0);
    EXPECT_TRUE(Doc().GetPathName().empty());
}

// A word that is not a number where one belongs used to be read as 0, and 352x288 or a rate of 0
// were stored without a word. Now it is said on standard error and in a message box, and nothing
// of that command line is used or stored.
TEST_F(StartupTest, AWordThatIsNotANumberIsReportedAndNothingIsStored) {
    QTemporaryDir dir;
    const QByteArray clip = (dir.path() + "/clip.yuv").toLocal8Bit();
    QFile file(QString::fromLocal8Bit(clip));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(38016, '\x80'));
    file.close();
    // Each case pairs a command line with the word the message must quote: a file in the rate's
    // place, a file in the height's place, a bad width, and a missing file ahead of one that
    // exists.
    const struct {
        std::vector<const char*> words;
        const char* named;
    } cases[] = {
        {{"1920", "1080", clip.constData()}, clip.constData()},
        {{"1920", clip.constData()}, clip.constData()},
        {{"abc", "144"}, "abc"},
        {{"nosuch.yuv", clip.constData()}, "nosuch.yuv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Messages pile up from case to case, and exactly one is expected below.
        m_messages.clear();
        // The seeded 176x144 differs from 1920x1080 and from the 352x288 default, so finding it
        // afterwards shows that neither replaced it. With the rate forgotten, any write of one
        // would show.
        Store("width", "176");
        Store("height", "144");
        Forget("framerate");
        testing::internal::CaptureStderr();
        // A braced argument list has its length fixed where it is written, so each word count
        // needs its own call.
        if (c.words.size() == 2)
            ASSERT_TRUE(Start({c.words[0], c.words[1]}));
        else
            ASSERT_TRUE(Start({c.words[0], c.words[1], c.words[2]}));
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string quoted = std::string("\"") + c.named + "\"";
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(quoted), std::string::npos) << m_messages[0];
        EXPECT_NE(m_messages[0].find("Expected: ostrand <width> <height>"), std::string::npos);
        // Standard error carries the same text as the message box, after the program's name and
        // ended by a newline.
        EXPECT_NE(err.find("ostrand: " + m_messages[0] + "\n"), std::string::npos) << err;
        EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
        EXPECT_EQ(Stored("width"), "176");
        EXPECT_EQ(Stored("height"), "144");
        EXPECT_FALSE(IsStored("framerate"));
        // The clip exists in the cases that name it, yet it must not be opened.
        EXPECT_EQ(Doc().m_seq.m_pFile, nullptr);
        Exit();
    }
}

TEST_F(StartupTest, FilesAloneOrAfterASizeWordOpenAtTheirSize) {
    QTemporaryDir dir;
    const QByteArray a = (dir.path() + "/a.yuv").toLocal8Bit();
    const QByteArray b = (dir.path() + "/b.yuv").toLocal8Bit();
    for (const QByteArray& path : {a, b}) {
        QFile file(QString::fromLocal8Bit(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Three 4:2:0 frames at 176x144, 114048 bytes. At 352x288 a single frame takes 152064, so
        // the second start below opens a file shorter than one frame and still expects no message.
        // The file closes as it leaves scope, before Start reads it.
        file.write(QByteArray(3 * 38016, '\x80'));
    }
    Store("width", "176");
    Store("height", "144");
    // With no size word, the stored 176x144 applies to both files.
    ASSERT_TRUE(Start({a.constData(), b.constData()}));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Frame().m_strCaption, "a.yuv  /  b.yuv");
    EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
    Exit();

    // One word gives both dimensions and overrides the stored 176x144; the rate and the file
    // follow it.
    ASSERT_TRUE(Start({"352x288", "12.5", a.constData()}));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Frame().m_strCaption, "a.yuv");
    EXPECT_EQ(Doc().m_seq.m_nWidth, 352);
    EXPECT_EQ(Doc().m_seq.m_nHeight, 288);
    EXPECT_EQ(Frame().m_dFrameRate, 12.5);
    // A size and a rate the command line gives are stored, as the numbers' forms store theirs.
    EXPECT_EQ(Stored("width"), "352");
    EXPECT_EQ(Stored("framerate"), "12.500000");
}

TEST_F(StartupTest, ExitClosesTheDocument) {
    // Each route closes the document, so each begins with its own Start.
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

// Without the fixture, the test installs its own message box handler. RunCommandReportingErrors
// returns false when the command threw and true when it ran to its end.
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
    // The handler refers to the local vector, so it is removed before the test can return,
    // including through the assertion below. Two messages mean that the successful command
    // reported nothing.
    SetMessageBoxHandler({});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("/videos/clip.yuv"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("I/O error"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("memory"), std::string::npos) << messages[1];
}

} // namespace
