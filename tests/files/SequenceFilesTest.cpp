// Opening the primary and the dual sequence by every route.
#include "SequenceFixture.h"

#include "tests/support/AddressSpace.h"

#include "files/DocFilesTesting.h"
#include "platform/AfxIds.h"
#include "platform/CRecentFileList.h"
#include "resources/Resource.h"

#include <sys/resource.h>

#include <QThreadPool>

#include <cstdlib>

namespace {

using SequenceFilesTest = SequenceFixture;

// Three whole frames of 384 bytes and 100 bytes of a fourth are written, and End must stop at
// frame 3.
TEST_F(SequenceFilesTest, OpenShowsFrameOneOfAFileEndingInAPartialFrame) {
    const std::string a = Sequence("a.yuv", 3, 100);
    StartSmall();
    // Stale values are planted so that the 1 and 0.0 expected below can come only from the open
    // resetting them.
    Frame().m_nFrameNumber = 7;
    Frame().m_dMeasuredFps = 24.5;
    ASSERT_TRUE(OpenThroughFramework(a));

    const CVidSeq& seq = Doc().m_seq;
    EXPECT_TRUE(seq.m_bReady);
    EXPECT_FALSE(seq.m_bPlaying);
    EXPECT_EQ(seq.m_nFrameBytes, kFrameBytes);
    EXPECT_EQ(FrameNumber(), 1);
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
    // Reading a frame leaves the file position just behind it, so with frame n on show the
    // position is n * 384. Many tests here check frame and position together for this reason.
    EXPECT_EQ(PrimaryPosition(), uint64_t(kFrameBytes));
    EXPECT_EQ(PrimaryByte(), 1);
    // The caption is the name alone, never the folder the file lies in.
    EXPECT_EQ(Caption(), "a.yuv");
    EXPECT_EQ(Title(), "a.yuv");
    EXPECT_TRUE(m_messages.empty());

    // The partial frame is never shown.
    Frame().OnCommand(ID_SEQ_END);
    EXPECT_EQ(FrameNumber(), 3);
    EXPECT_EQ(PrimaryByte(), 3);
}

// No whole frame is written, only 100 bytes of value 199 + 1 = 200. The file still opens, and the
// rest of the picture must be filled with defined values.
TEST_F(SequenceFilesTest, FileShorterThanAFrameShowsWhatItHasThenBlack) {
    const std::string tiny = Sequence("tiny.yuv", 0, 100, 199);
    StartSmall({tiny.c_str()});
    const CVidSeq& seq = Doc().m_seq;
    ASSERT_NE(seq.m_pFile, nullptr);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(FrameNumber(), 1);
    // A 16x16 picture in 4:2:0 has 256 luminance bytes and then 128 chrominance bytes. Each loop
    // checks the first and last byte of one region: the 100 bytes read, the missing luminance up
    // to 255 and the chrominance up to 383.
    for (int i : {0, 99})
        EXPECT_EQ(seq.m_pFrame[i], 200) << i;
    for (int i : {100, 255})
        EXPECT_EQ(seq.m_pFrame[i], 0) << i; // black luminance
    for (int i : {256, kFrameBytes - 1})
        EXPECT_EQ(seq.m_pFrame[i], 128) << i; // neutral chrominance
}

// Bases 0, 100 and 50 keep the three files apart: after the second open the buffers must start
// with 50 + 1 from c.yuv and 100 + 1 from b.yuv.
TEST_F(SequenceFilesTest, NewPrimaryKeepsTheDualFileAndRestartsBothAtFrameOne) {
    const std::string a = Sequence("a.yuv", 4);
    const std::string b = Sequence("b.yuv", 4, 0, 100);
    const std::string c = Sequence("c.yuv", 4, 0, 50);
    StartSmall({a.c_str(), b.c_str()});
    EXPECT_EQ(Caption(), "a.yuv  /  b.yuv");
    // The address is kept to check that the same file object stays in place across the change of
    // primary.
    const CFile* dual = Doc().m_seq.m_pDualFile.get();
    // Both files move on to frame 3, so that the return to frame 1 and position 384 is a visible
    // change in each.
    Frame().OnCommand(ID_SEQ_STEPFWD);
    Frame().OnCommand(ID_SEQ_STEPFWD);
    ASSERT_EQ(FrameNumber(), 3);

    ASSERT_TRUE(OpenThroughFramework(c));
    EXPECT_EQ(Doc().m_seq.m_pDualFile.get(), dual);
    EXPECT_TRUE(Doc().m_seq.m_bDual);
    EXPECT_EQ(FrameNumber(), 1);
    EXPECT_EQ(PrimaryPosition(), uint64_t(kFrameBytes));
    EXPECT_EQ(DualPosition(), uint64_t(kFrameBytes));
    EXPECT_EQ(PrimaryByte(), 51);
    EXPECT_EQ(DualByte(), 101);
    EXPECT_EQ(Caption(), "c.yuv  /  b.yuv");
    EXPECT_EQ(Title(), "c.yuv  /  b.yuv");
}

// The two failures run one after the other against the same open document, so the second also
// shows that the first left nothing behind.
TEST_F(SequenceFilesTest, PrimaryThatCannotBeOpenedLeavesTheSequenceAsItWas) {
    const std::string a = Sequence("a.yuv", 4);
    const std::string c = Sequence("c.yuv", 4, 0, 50);
    StartSmall();
    ASSERT_TRUE(OpenThroughFramework(a));
    // Frame 2 is shown rather than 1, so that an unwanted restart would be noticed.
    Frame().OnCommand(ID_SEQ_STEPFWD);
    const CFile* file = Doc().m_seq.m_pFile;

    struct Case {
        const char* what;
        std::string path;
        bool reopenFails;
    };
    // The first path never exists. The second names a real file that passes the framework's check,
    // so only the test hook makes its later open fail.
    const Case cases[] = {
        {"missing at the framework's check", m_dir.File("missing.yuv"), false},
        {"gone before it is opened to keep", c, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m_messages.clear();
        if (k.reopenFails) FailNextPrimaryReopenForTesting();
        // This is called directly and not through OpenThroughFramework, because the null return is
        // itself part of the check.
        EXPECT_EQ(App().OpenDocumentFile(k.path), nullptr);
        ASSERT_EQ(m_messages.size(), 1u);
        // The message has to name the file. Only the part after the last slash is looked for, such
        // as missing.yuv, so the folder may be there or not.
        EXPECT_NE(m_messages[0].find(k.path.substr(k.path.rfind('/') + 1)), std::string::npos)
            << m_messages[0];
        EXPECT_EQ(Doc().m_seq.m_pFile, file);
        EXPECT_EQ(Doc().GetPathName(), a);
        EXPECT_TRUE(Doc().m_seq.m_bReady);
        EXPECT_EQ(FrameNumber(), 2);
        EXPECT_EQ(PrimaryPosition(), uint64_t(2 * kFrameBytes));
        EXPECT_EQ(PrimaryByte(), 2);
        EXPECT_EQ(Caption(), "a.yuv");
    }
    // The failed attempts leave the list as it was.
    ASSERT_EQ(App().GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ((*App().GetRecentFileList())[0], a);
}

// The document that already holds the path is returned as it is, so neither the file object nor
// the place changes: frame 4 stays on show at 4 * 384 = 1536.
TEST_F(SequenceFilesTest, OpeningThePathHeldAlreadyOnlyActivates) {
    const std::string a = Sequence("a.yuv", 4);
    StartSmall();
    ASSERT_TRUE(OpenThroughFramework(a));
    const CFile* file = Doc().m_seq.m_pFile;
    Frame().OnCommand(ID_SEQ_END);
    ASSERT_EQ(FrameNumber(), 4);

    EXPECT_EQ(App().OpenDocumentFile(a), &Doc());
    EXPECT_EQ(Doc().m_seq.m_pFile, file);
    EXPECT_EQ(FrameNumber(), 4);
    EXPECT_EQ(PrimaryPosition(), uint64_t(4 * kFrameBytes));
}

// A file named on the command line shows in the title but gives the document no path name and
// enters no list; only an open through the framework does both.
TEST_F(SequenceFilesTest, RecentFilesRecordWhatTheFrameworkOpenedNotTheCommandLine) {
    const std::string a = Sequence("a.yuv", 2);
    const std::string b = Sequence("b.yuv", 2);
    StartSmall({a.c_str()});
    ASSERT_NE(Doc().m_seq.m_pFile, nullptr);
    EXPECT_EQ(App().GetRecentFileList()->GetCount(), 0);
    EXPECT_EQ(Doc().GetPathName(), "");
    EXPECT_EQ(Title(), "a.yuv");

    ASSERT_TRUE(OpenThroughFramework(b));
    ASSERT_EQ(App().GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ((*App().GetRecentFileList())[0], b);
    EXPECT_EQ(Doc().GetPathName(), b);

    // A recent entry opens the sequence again at frame 1, and moves to the top.
    ASSERT_TRUE(OpenThroughFramework(a));
    // End moves a.yuv to frame 2, so the frame 1 expected after the next open cannot be left over
    // from this one.
    Frame().OnCommand(ID_SEQ_END);
    // The list now reads a.yuv, b.yuv, so the command of the first entry plus 1 picks b.yuv.
    App().OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(Doc().m_seq.m_pFile->GetFilePath(), b);
    EXPECT_EQ(FrameNumber(), 1);
    EXPECT_EQ(Title(), "b.yuv");
    EXPECT_EQ((*App().GetRecentFileList())[0], b);
    EXPECT_TRUE(m_messages.empty());
}

// The primary is named first and the dual file second, and the caption keeps that order.
TEST_F(SequenceFilesTest, CommandLineOpensTwoFilesSideBySide) {
    const std::string a = Sequence("a.yuv", 2);
    const std::string b = Sequence("b.yuv", 2, 0, 100);
    StartSmall({a.c_str(), b.c_str()});
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(Doc().m_seq.m_bDual);
    ASSERT_NE(Doc().m_seq.m_pDualFile, nullptr);
    EXPECT_EQ(Doc().m_seq.m_pDualFile->GetFilePath(), b);
    EXPECT_EQ(Caption(), "a.yuv  /  b.yuv");
    EXPECT_EQ(Title(), "a.yuv  /  b.yuv");
    EXPECT_EQ(App().GetRecentFileList()->GetCount(), 0);
}

// The missing file comes first and so is the primary. b.yuv exists, so it is the lack of a primary
// alone that keeps it from being opened.
TEST_F(SequenceFilesTest, DualFileWithoutAPrimaryDoesNothing) {
    const std::string b = Sequence("b.yuv", 2);
    const std::string missing = m_dir.File("missing.yuv");
    StartSmall({missing.c_str(), b.c_str()});
    // Only the primary's failure is reported; the dual open quietly does nothing.
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(Doc().m_seq.m_pFile, nullptr);
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_EQ(Doc().m_seq.m_pDualFile, nullptr);
    EXPECT_EQ(Caption(), "ostrand");
}

TEST_F(SequenceFilesTest, DualOpenIsEnabledOnlyOnceAPrimaryIsOpen) {
    const std::string a = Sequence("a.yuv", 2);
    const std::string b = Sequence("b.yuv", 2, 0, 100);
    StartSmall();
    EXPECT_FALSE(Enabled(ID_FILE_DUALOPEN));
    // Even when reached without the menu, it does nothing without a primary file.
    Doc().OpenDualFile(b);
    EXPECT_EQ(Doc().m_seq.m_pDualFile, nullptr);
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_TRUE(m_messages.empty());

    ASSERT_TRUE(OpenThroughFramework(a));
    EXPECT_TRUE(Enabled(ID_FILE_DUALOPEN));
    // The answer is set before the command, because the dialog is opened and answered within
    // OnCommand.
    AnswerFileDialog(b);
    Frame().OnCommand(ID_FILE_DUALOPEN);
    EXPECT_TRUE(Doc().m_seq.m_bDual);
    ASSERT_NE(Doc().m_seq.m_pDualFile, nullptr);
    EXPECT_EQ(Doc().m_seq.m_pDualFile->GetFilePath(), b);
    EXPECT_EQ(Title(), "a.yuv  /  b.yuv");
    EXPECT_TRUE(m_messages.empty());
}

// Cancel must leave the dual view and its place alone, unlike a path that fails to open, which
// ends dual viewing.
TEST_F(SequenceFilesTest, DualOpenCancelledChangesNothing) {
    const std::string a = Sequence("a.yuv", 3);
    const std::string b = Sequence("b.yuv", 3, 0, 100);
    StartSmall({a.c_str(), b.c_str()});
    Frame().OnCommand(ID_SEQ_STEPFWD);
    const CFile* dual = Doc().m_seq.m_pDualFile.get();

    AnswerFileDialog(std::nullopt);
    Frame().OnCommand(ID_FILE_DUALOPEN);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Doc().m_seq.m_pDualFile.get(), dual);
    EXPECT_TRUE(Doc().m_seq.m_bDual);
    EXPECT_EQ(FrameNumber(), 2);
    EXPECT_EQ(DualPosition(), uint64_t(2 * kFrameBytes));
    EXPECT_EQ(Caption(), "a.yuv  /  b.yuv");
}

// The old dual file is given up although the new one could not be opened, and both the picture
// width and the place are reset.
TEST_F(SequenceFilesTest, DualOpenFailingEndsDualViewing) {
    const std::string a = Sequence("a.yuv", 3);
    const std::string b = Sequence("b.yuv", 3, 0, 100);
    StartSmall({a.c_str(), b.c_str()});
    // Two pictures of width 16 stand side by side; after the failure the width must drop to 16.
    ASSERT_EQ(Doc().m_seq.m_bih.biWidth, 32);
    Frame().OnCommand(ID_SEQ_STEPFWD);

    AnswerFileDialog(m_dir.File("missing.yuv"));
    Frame().OnCommand(ID_FILE_DUALOPEN);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Error opening dual file for loading."});
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_EQ(Doc().m_seq.m_pDualFile, nullptr);
    EXPECT_NE(Doc().m_seq.m_pFile, nullptr);
    // The closed file's name leaves the caption, and the display is one picture wide at once,
    // showing frame 1 again.
    EXPECT_EQ(Caption(), "a.yuv");
    EXPECT_EQ(Title(), "a.yuv");
    EXPECT_EQ(Doc().m_seq.m_bih.biWidth, 16);
    EXPECT_EQ(FrameNumber(), 1);
    EXPECT_EQ(PrimaryPosition(), uint64_t(kFrameBytes));
    EXPECT_TRUE(Enabled(ID_FILE_DUALOPEN));
}

// Without a dual file there is no second picture to remove, so the same failure leaves frame 2 on
// show instead of going back to frame 1.
TEST_F(SequenceFilesTest, DualOpenFailingWithOneSequenceKeepsItsPlace) {
    const std::string a = Sequence("a.yuv", 3);
    StartSmall({a.c_str()});
    Frame().OnCommand(ID_SEQ_STEPFWD);

    AnswerFileDialog(m_dir.File("missing.yuv"));
    Frame().OnCommand(ID_FILE_DUALOPEN);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Error opening dual file for loading."});
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_EQ(FrameNumber(), 2);
    EXPECT_EQ(PrimaryPosition(), uint64_t(2 * kFrameBytes));
    EXPECT_EQ(PrimaryByte(), 2);
    EXPECT_EQ(Caption(), "a.yuv");
}

// One failure comes from the framework's check and one from the later reopen. Neither may stop
// playback, so the old sequence can be given up only after the new file is open.
TEST_F(SequenceFilesTest, FailedPrimaryOpensLeavePlaybackRunning) {
    const std::string a = Sequence("a.yuv", 4);
    const std::string c = Sequence("c.yuv", 4, 0, 50);
    StartSmall({a.c_str()});
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(Doc().m_seq.m_bPlaying);

    EXPECT_EQ(App().OpenDocumentFile(m_dir.File("missing.yuv")), nullptr);
    EXPECT_TRUE(Doc().m_seq.m_bPlaying);
    FailNextPrimaryReopenForTesting();
    EXPECT_EQ(App().OpenDocumentFile(c), nullptr);
    EXPECT_TRUE(Doc().m_seq.m_bPlaying);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(Doc().m_seq.m_pFile->GetFilePath(), a);
    // The flag alone does not show that frames still advance, so events are pumped until frame 3
    // is reached.
    EXPECT_TRUE(PumpUntil([&] { return FrameNumber() >= 3; }));

    Frame().OnCommand(ID_SEQ_STOP);
    EXPECT_FALSE(Doc().m_seq.m_bPlaying);
}

// Both files must show the same frame, so playback ends and the primary goes back from frame 3 or
// later to frame 1.
TEST_F(SequenceFilesTest, DualOpenWhilePlayingStopsAndShowsFrameOneOfBoth) {
    const std::string a = Sequence("a.yuv", 6);
    const std::string b = Sequence("b.yuv", 6, 0, 100);
    StartSmall({a.c_str()});
    Frame().OnCommand(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return FrameNumber() >= 3; }));

    AnswerFileDialog(b);
    Frame().OnCommand(ID_FILE_DUALOPEN);
    EXPECT_FALSE(Doc().m_seq.m_bPlaying);
    EXPECT_TRUE(Doc().m_seq.m_bReady);
    // The thread must be gone by the time the command returns, not merely asked to stop.
    EXPECT_EQ(Doc().m_seq.m_pThread, nullptr);
    EXPECT_EQ(FrameNumber(), 1);
    EXPECT_EQ(PrimaryPosition(), uint64_t(kFrameBytes));
    EXPECT_EQ(DualPosition(), uint64_t(kFrameBytes));
    EXPECT_EQ(PrimaryByte(), 1);
    EXPECT_EQ(DualByte(), 101);
    EXPECT_EQ(Doc().m_seq.m_bih.biWidth, 32);
    EXPECT_EQ(Title(), "a.yuv  /  b.yuv");
}

// A dual open whose display finds no memory for two pictures: the size change reports that the
// second picture found no room and dual viewing was closed, and the dual file goes with it, so
// the caption names only the picture shown. Run in a child whose
// address space ends 24 MiB above what one 2048x2048 picture needs; two need 36 MiB more.
TEST_F(SequenceFilesTest, DualOpenWithoutRoomForTwoPicturesClosesTheDualFile) {
    if (kSanitized)
        GTEST_SKIP() << "sanitizers reserve more address space than the limit this test sets";
    // Files of 100 bytes are enough, since the picture buffers follow the size given at the start
    // and not the file length.
    const std::string a = Sequence("a.yuv", 0, 100);
    const std::string b = Sequence("b.yuv", 0, 100);
    // Each check returns its own code from 2 to 7, so the exit status of the child tells which one
    // failed; 0 means that all held.
    const auto openDualWithTooLittleMemory = [&]() -> int {
        // Stacks of 256 KiB keep pool threads from taking much of the limited address space. The
        // size is set before Start so that it applies to threads created from then on.
        QThreadPool::globalInstance()->setStackSize(256 * 1024);
        if (!Start({"2048", "2048", "25", a.c_str()})) return 2;
        // The space in use is measured after the viewer has started with one picture, so the 24
        // MiB are left for the dual open alone. Setting the limit earlier would make the start
        // itself fail or eat into that room.
        const rlimit limit{AddressSpaceInUse() + (24u << 20), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
        Doc().OpenDualFile(b);
        const CVidSeq& seq = Doc().m_seq;
        if (seq.m_bDual || seq.m_pDualFile) return 4;
        if (Caption() != "a.yuv" || Title() != "a.yuv") return 5;
        if (m_messages.size() != 1 || m_messages[0].find("2048x2048") == std::string::npos)
            return 6;
        // The message says what failed and what became of dual viewing.
        if (m_messages[0].find("second picture") == std::string::npos ||
            m_messages[0].find("dual viewing was closed") == std::string::npos)
            return 7;
        return 0;
    };
    // This style runs the test afresh in a new process instead of going on from a bare fork, which
    // matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child without exit handlers or static destructors, which could fail under the
    // limit and change the exit code.
    EXPECT_EXIT(std::_Exit(openDualWithTooLittleMemory()), testing::ExitedWithCode(0), "");
}

} // namespace
