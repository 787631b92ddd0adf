// The document's life: the new-document step, close and destruction.
#include "tests/app/AppTestSupport.h"

#include "platform/CSingleDocTemplate.h"

#include <QFile>
#include <QPointer>

namespace {

using OstrandDocTest = GuiTest;

// Started without arguments or a stored size, so the 352 x 288 expected further down is the
// built-in default.
TEST_F(OstrandDocTest, NewDocumentBindsTheSequenceToTheWindow) {
    ASSERT_TRUE(Start());
    const CVidSeq& seq = Doc().m_seq;
    EXPECT_EQ(seq.m_pView, &View());
    EXPECT_EQ(seq.m_pMainFrame, static_cast<CMainFrameState*>(&Frame()));
    EXPECT_EQ(seq.m_hViewWnd, View().GetSafeHwnd());
    EXPECT_EQ(seq.m_hDC, View().GetWindowDC());
    EXPECT_NE(seq.m_hDrawDib, nullptr);
    EXPECT_EQ(Doc().GetFrame(), static_cast<CFrameWnd*>(&Frame()));

    // Playback fields: nothing loaded, nothing playing, a stop event not signalled.
    EXPECT_EQ(seq.m_pThread, nullptr);
    EXPECT_FALSE(seq.m_bReady);
    EXPECT_FALSE(seq.m_bPlaying);
    EXPECT_EQ(seq.m_pFile, nullptr);
    // Asserted rather than expected, because the next check calls through the pointer.
    ASSERT_NE(seq.m_hStopEvent, nullptr);
    EXPECT_FALSE(seq.m_hStopEvent->Poll());

    // Frame numbers count from 1, so the window reads 1 even with nothing loaded.
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
    EXPECT_EQ(Frame().m_strCaption, "ostrand");

    // The display is set up for the size, with the start-up picture in it.
    EXPECT_EQ(seq.m_bih.biWidth, 352);
    EXPECT_EQ(seq.m_bih.biHeight, 288);
    ASSERT_NE(seq.m_pDisplayBits, nullptr);
    EXPECT_EQ(seq.m_pDisplayBits[0], 70);
}

TEST_F(OstrandDocTest, FrameSizeFromTheCommandLineOrTheSettings) {
    struct Case {
        std::vector<const char*> words;
        int width, height;
    };
    // In the last row the zero height discards the width 176 as well, and the result is 352 x 288,
    // not the stored 640 x 480.
    const std::vector<Case> cases = {
        {{}, 640, 480},
        {{"clip.yuv"}, 640, 480}, // one word is a file name, not a width
        {{"176", "144"}, 176, 144},
        {{"abc", "144"}, 640, 480}, // refused with a message: the stored size stays
        {{"176", "0", "25"}, 352, 288},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        // Stored again in every round, since a start writes its size back: after the 176 x 144
        // row, the "abc" row would otherwise find 176 x 144 in the settings.
        Store("width", "640");
        Store("height", "480");
        std::vector<std::string> args(c.words.begin(), c.words.end());
        // A braced argument list has its length fixed in the source, so each word count needs its
        // own call. The default branch passes exactly three words; a longer row would lose the
        // rest.
        switch (c.words.size()) {
        case 0:
            ASSERT_TRUE(Start());
            break;
        case 1:
            ASSERT_TRUE(Start({c.words[0]}));
            break;
        case 2:
            ASSERT_TRUE(Start({c.words[0], c.words[1]}));
            break;
        default:
            ASSERT_TRUE(Start({c.words[0], c.words[1], c.words[2]}));
            break;
        }
        // The requested size, the size in use and the stored settings must all agree.
        EXPECT_EQ(Doc().m_seq.m_nReqWidth, c.width);
        EXPECT_EQ(Doc().m_seq.m_nReqHeight, c.height);
        EXPECT_EQ(Doc().m_seq.m_nWidth, c.width);
        EXPECT_EQ(Doc().m_seq.m_nHeight, c.height);
        EXPECT_EQ(Stored("width").toInt(), c.width);
        EXPECT_EQ(Stored("height").toInt(), c.height);
    }
}

TEST_F(OstrandDocTest, CloseAbandonsThePrimaryFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/clip.yuv";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("frame");
    // Closing flushes the five bytes to disk before the document opens the same path.
    file.close();

    ASSERT_TRUE(Start());
    CFileException error;
    // Assigned directly, so no frame is read or composed; the file only has to be open when the
    // document closes.
    Doc().m_seq.m_pFile = Doc().GetFile(path.toStdString(), CFile::kSequenceOpenFlags, &error);
    ASSERT_NE(Doc().m_seq.m_pFile, nullptr);
    Doc().OnCloseDocument();
    EXPECT_EQ(Doc().m_seq.m_pFile, nullptr);
    EXPECT_TRUE(App().GetDocTemplate()->IsDocumentClosed());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(OstrandDocTest, TheWindowAndThenTheDocumentGoAtExit) {
    ASSERT_TRUE(Start());
    // A QPointer turns null when its object is destroyed, so it can still be tested once the
    // window is gone, when a plain pointer would dangle.
    QPointer<CMainFrame> frame(&Frame());
    App().CloseAllDocuments();
    EXPECT_FALSE(frame.isNull()); // destroyed once the message loop has ended, not inside it
    App().ExitInstance();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(App().GetDocTemplate()->GetDocument(), nullptr);
    EXPECT_EQ(App().m_pMainWnd, nullptr);
}

} // namespace
