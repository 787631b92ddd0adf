// Rough handling of a sequence on display: its file truncated, removed or replaced while it plays
// or while it is paused; Play and Stop in quick succession; the window closed while playing;
// many files dropped at once; a size change arriving while playback stops. All through the real
// open and the command table, on small real files.
#include "tests/app/AppTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "platform/CDropFiles.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"
#include "platform/EventPump.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSide = 32;
constexpr int kFrameBytes = kSide * kSide * 3 / 2;

uint8_t LumaOf(int k) {
    return static_cast<uint8_t>(10 + 7 * k);
}

std::vector<uint8_t> Frames(int count, int extraBytes = 0, int firstLuma = 1) {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < kFrameBytes; ++i)
            bytes.push_back(i < kSide * kSide ? LumaOf(firstLuma + k) : uint8_t{128});
    bytes.insert(bytes.end(), static_cast<size_t>(extraBytes), uint8_t{99});
    return bytes;
}

class PlaybackAbuseTest : public GuiTest {
protected:
    // Starts at 32x32 and opens a file of `frames` frames through the framework's open.
    void StartWith(int frames) {
        ASSERT_TRUE(Start({"32", "32"}));
        Frame().m_dFrameRate = 0.0; // as fast as frames can be shown
        m_path = m_dir.Write("clip.yuv", Frames(frames));
        ASSERT_TRUE(App().OpenDocumentFile(m_path));
        ASSERT_TRUE(Seq().m_bReady);
        ASSERT_EQ(Seq().m_nFrameBytes, kFrameBytes);
    }
    CVidSeq& Seq() const { return Doc().m_seq; }
    void Command(UINT id) { Frame().OnCommand(id); }

    // Frames shown from now on, counted by the frame number moving.
    bool PumpFrames(int count) {
        int seen = 0, last = Frame().m_nFrameNumber;
        return PumpUntil([&] {
            const int now = Frame().m_nFrameNumber;
            if (now != last) ++seen, last = now;
            return seen >= count;
        });
    }
    // Stopped, ready, the thread released, and the file just after the frame on display.
    void ExpectStoppedAtTheFrameShown() {
        EXPECT_FALSE(Seq().m_bPlaying);
        EXPECT_TRUE(Seq().m_bReady);
        EXPECT_FALSE(Seq().m_pThread);
        ASSERT_TRUE(Seq().m_pFile);
        EXPECT_EQ(Seq().m_pFile->GetPosition(),
                  uint64_t(uint32_t(static_cast<int32_t>(Frame().m_nFrameNumber))) * kFrameBytes);
    }
    // Posts a window close or Quit, which reaches the event loop at the next wait.
    void PostCloser() {
        QMetaObject::invokeMethod(
            &Frame(),
            [this] {
                m_closerRan = true;
                m_closerInsideWait = InsideEventWait();
                if (m_quit)
                    Command(ID_APP_EXIT);
                else
                    Frame().close();
                m_closedInside = App().GetDocTemplate()->IsDocumentClosed();
            },
            Qt::QueuedConnection);
    }
    bool m_quit = false, m_closerRan = false, m_closerInsideWait = false, m_closedInside = false;

    // Whether every pixel of the picture has luma `luma` (grey: neutral chroma).
    bool PictureIs(uint8_t luma) const {
        for (uint32_t i = 0; i < Seq().m_bih.biSizeImage; ++i)
            if (Seq().m_pDisplayBits[i] != luma) return false;
        return true;
    }

    TempDir m_dir;
    std::string m_path;
};

TEST_F(PlaybackAbuseTest, AFileTruncatedWhilePlayingLoopsOverWhatIsLeftThenEnds) {
    StartWith(10);
    Command(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpFrames(3));
    ASSERT_EQ(::truncate(m_path.c_str(), 2 * kFrameBytes + 100), 0);
    // With loop on, the two whole frames left play over and over.
    ASSERT_TRUE(PumpUntil([&] { return Frame().m_nFrameNumber == 2; }));
    ASSERT_TRUE(PumpFrames(4));
    EXPECT_LE(Frame().m_nFrameNumber, 2);
    EXPECT_TRUE(Seq().m_bPlaying);
    // Not even frame 1 left: playback ends by itself.
    ASSERT_EQ(::truncate(m_path.c_str(), 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));
    EXPECT_TRUE(Seq().m_bReady);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    Command(ID_SEQ_PLAY); // and again: ends at once
    ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(PlaybackAbuseTest, AFileTruncatedWhilePausedStopsTheStepsAtItsNewEnd) {
    StartWith(6);
    Command(ID_SEQ_END);
    ASSERT_EQ(Frame().m_nFrameNumber, 6);
    ASSERT_EQ(::truncate(m_path.c_str(), 3 * kFrameBytes + 10), 0);
    Command(ID_SEQ_STEPFWD); // nothing stands after frame 6 now
    EXPECT_EQ(Frame().m_nFrameNumber, 6);
    Command(ID_SEQ_END); // the new last whole frame
    EXPECT_EQ(Frame().m_nFrameNumber, 3);
    EXPECT_TRUE(PictureIs(LumaOf(3)));
    ExpectStoppedAtTheFrameShown();
    ASSERT_EQ(::truncate(m_path.c_str(), 0), 0);
    for (const UINT id : {ID_SEQ_STEPFWD, ID_SEQ_STEPBACK, ID_SEQ_END, ID_SEQ_REWIND}) {
        SCOPED_TRACE(id);
        Command(id);
        EXPECT_TRUE(Seq().m_bReady);
    }
    Command(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The open file is the file that was opened: its name removed or taken by another file changes
// nothing until the next open.
TEST_F(PlaybackAbuseTest, AFileRemovedOrReplacedWhilePlayingOrPausedPlaysOn) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        StartWith(5);
        Command(ID_SEQ_PLAY);
        ASSERT_TRUE(PumpFrames(2));
        if (replace) {
            const std::string other = m_dir.Write("other.yuv", Frames(2, 0, 30));
            ASSERT_EQ(::rename(other.c_str(), m_path.c_str()), 0);
        } else {
            ASSERT_EQ(::unlink(m_path.c_str()), 0);
        }
        ASSERT_TRUE(PumpFrames(7)); // through the end and round again
        Command(ID_SEQ_STOP);
        ExpectStoppedAtTheFrameShown();
        Command(ID_SEQ_REWIND);
        EXPECT_TRUE(PictureIs(LumaOf(1)));
        Command(ID_SEQ_END);
        EXPECT_EQ(Frame().m_nFrameNumber, 5);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        Exit();
    }
}

TEST_F(PlaybackAbuseTest, AThousandPlayAndStopPairsAndStopTwice) {
    StartWith(4);
    for (int i = 0; i < 1000; ++i) {
        Command(ID_SEQ_PLAY);
        Command(ID_SEQ_STOP);
        ASSERT_FALSE(Seq().m_bPlaying) << "pair " << i;
    }
    ExpectStoppedAtTheFrameShown();
    Command(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpFrames(2));
    Command(ID_SEQ_STOP);
    Command(ID_SEQ_STOP); // a second Stop finds nothing to stop
    ExpectStoppedAtTheFrameShown();
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(PlaybackAbuseTest, TheWindowClosedWhilePlayingStopsFirst) {
    StartWith(5);
    Command(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpFrames(2));
    Frame().close();
    EXPECT_TRUE(App().GetDocTemplate()->IsDocumentClosed());
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// Every file dropped opens in turn; the last one stays. While playing, the first open stops it.
TEST_F(PlaybackAbuseTest, ManyFilesDroppedAtOnce) {
    StartWith(3);
    CDropFiles drop;
    drop.point = {10, 10};
    for (int i = 0; i < 200; ++i)
        drop.files.push_back(
            m_dir.Write("drop" + std::to_string(i) + ".yuv", Frames(1 + i % 3, 0, 1 + i % 20)));
    drop.files.insert(drop.files.begin() + 50, m_dir.File("missing.yuv"));
    drop.files.insert(drop.files.begin() + 100, m_dir.Path().string());
    Command(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpFrames(1));
    Frame().OnDropFiles(drop);
    EXPECT_FALSE(Seq().m_bPlaying);
    ASSERT_TRUE(Seq().m_pFile);
    EXPECT_EQ(Seq().m_pFile->GetFilePath(), drop.files.back());
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_TRUE(PictureIs(LumaOf(1 + 199 % 20)));
    EXPECT_EQ(m_messages.size(), 2u); // the missing file and the folder
}

// A size command that arrives while Stop waits for the thread runs inside that wait; both end
// with the thread gone, the new size in force and frame 1 of it on display.
TEST_F(PlaybackAbuseTest, ASizeChangeWhileStopping) {
    StartWith(5);
    Frame().m_dFrameRate = 2.0; // half a second a frame: Stop has to wait
    Command(ID_SEQ_PLAY);
    ASSERT_TRUE(PumpFrames(1));
    bool arrivedWhilePlaying = false;
    QMetaObject::invokeMethod(
        &Frame(),
        [&] {
            arrivedWhilePlaying = Seq().m_bPlaying;
            Command(ID_SIZE_QCIF);
        },
        Qt::QueuedConnection);
    Command(ID_SEQ_STOP);
    QCoreApplication::processEvents(); // in case the wait ended before it was served
    EXPECT_TRUE(arrivedWhilePlaying) << "the size change did not arrive inside the wait";
    EXPECT_FALSE(Seq().m_bPlaying);
    EXPECT_FALSE(Seq().m_pThread);
    EXPECT_EQ(Seq().m_nWidth, 176);
    EXPECT_EQ(Seq().m_nHeight, 144);
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_TRUE(Seq().m_bReady);
    EXPECT_EQ(Stored("width"), "176");
}

// Every operation that stops playback waits for the thread while the event loop runs, and a close
// of the window or Quit can arrive in that wait. Carried out inside it, the close would release the
// document's files while the operation goes on to open, read and compose (with a drop, inside the
// window system's drop handling). The close comes after the operation instead: the operation
// completes, then the viewer closes as it always does, files released, the recent-file list kept.
TEST_F(PlaybackAbuseTest, ACloseOrQuitDuringAnyStopWaitIsCarriedOutAfterIt) {
    const struct {
        const char* name;
        std::function<void(const std::string& other)> run;
        bool opensOther; // enters the recent-file list
    } routes[] = {
        {"drop",
         [this](const std::string& other) {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
             const QPointF at(10, Frame().height() / 2);
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton,
                                   Qt::NoModifier);
             QApplication::sendEvent(&Frame(), &enter);
             QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&Frame(), &drop);
             EXPECT_FALSE(Seq().m_pFile->GetFilePath() == other) << "opened inside the drop";
             PostCloser(); // after the drop's own turn, so it arrives inside its wait
             QCoreApplication::sendPostedEvents();
         },
         true},
        {"open", [this](const std::string& other) { App().OpenDocumentFile(other); }, true},
        {"dual open", [this](const std::string& other) { Doc().OpenDualFile(other); }, false},
        {"size change", [this](const std::string&) { Command(ID_SIZE_QCIF); }, false},
        {"4:4:4", [this](const std::string&) { Command(ID_SEQ_ENABLE444); }, false},
    };
    for (const bool quit : {false, true})
        for (const auto& route : routes) {
            SCOPED_TRACE(std::string(route.name) + (quit ? ", Quit" : ", window closed"));
            QFile::remove(SettingsFile()); // each case from the defaults: 4:4:4 is kept
            StartWith(5);
            const std::string other = m_dir.Write("other.yuv", Frames(4, 0, 30));
            Command(ID_SEQ_PLAY);
            ASSERT_TRUE(PumpFrames(1));
            m_quit = quit;
            m_closerRan = m_closerInsideWait = m_closedInside = false;
            if (route.name != std::string("drop")) PostCloser();

            route.run(other);

            EXPECT_TRUE(m_closerRan);
            EXPECT_TRUE(m_closerInsideWait) << "the close did not arrive during a stop wait";
            EXPECT_FALSE(m_closedInside) << "closed inside the wait";
            ASSERT_TRUE(PumpUntil([&] { return App().GetDocTemplate()->IsDocumentClosed(); }));
            EXPECT_FALSE(Seq().m_pFile) << "a file opened after the close";
            EXPECT_FALSE(Seq().m_bPlaying);
            EXPECT_FALSE(Seq().m_pThread);
            const CRecentFileList& recent = *App().GetRecentFileList();
            ASSERT_GE(recent.GetCount(), 1);
            EXPECT_EQ(recent[0], route.opensOther ? other : m_path);
            Exit();
            EXPECT_EQ(Stored("File1", "Recent File List").toStdString(),
                      route.opensOther ? other : m_path);
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
            m_messages.clear();
        }
}

// A 1x1 picture on a sparse file of more frames than a frame number can count: playback ends at
// the largest number, or starts again at frame 1 with loop on; no number overflows or shows
// negative, and the file stands just after the frame on display.
TEST_F(PlaybackAbuseTest, PlaybackStopsOrLoopsAtTheLargestFrameNumber) {
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    for (const BOOL loop : {FALSE, TRUE}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        QFile::remove(SettingsFile());
        ASSERT_TRUE(Start({"1", "1"}));
        Frame().m_dFrameRate = 0.0;
        const std::string path = m_dir.File("sparse.yuv");
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, off_t{kLargest + 100} * 3), 0); // room for any frame size
            ::close(fd);
        }
        ASSERT_TRUE(App().OpenDocumentFile(path));
        const int64_t frameBytes = Seq().m_nFrameBytes;
        ASSERT_GT(frameBytes, 0);
        Command(ID_SEQ_END);
        ASSERT_EQ(Frame().m_nFrameNumber, kLargest);
        for (int i = 0; i < 3; ++i)
            Command(ID_SEQ_STEPBACK);
        ASSERT_EQ(Frame().m_nFrameNumber, kLargest - 3);
        Seq().m_bLoop = loop;

        Command(ID_SEQ_PLAY);
        bool negative = false;
        ASSERT_TRUE(PumpUntil([&] {
            negative |= Frame().m_nFrameNumber < 0;
            return !Seq().m_bPlaying || (loop && Frame().m_nFrameNumber < 100);
        }));
        Command(ID_SEQ_STOP);
        EXPECT_FALSE(negative);
        const int64_t shown = Frame().m_nFrameNumber;
        if (loop) {
            EXPECT_GE(shown, 1);
            EXPECT_LT(shown, 1000);
        } else {
            EXPECT_EQ(shown, kLargest);
        }
        EXPECT_EQ(Seq().m_pFile->GetPosition(), uint64_t(shown * frameBytes));
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        m_messages.clear();
        Exit();
    }
}

} // namespace
