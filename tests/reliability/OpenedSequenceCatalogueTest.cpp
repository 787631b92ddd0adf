// Files that open but hold little or nothing, the smallest and the largest frame sizes with real
// files, and dual files that cannot be sequences.
#include "tests/app/AppTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include "resources/Resource.h"

#include <QCoreApplication>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class OpenedSequenceCatalogueTest : public GuiTest {
protected:
    CVidSeq& Seq() const { return Doc().m_seq; }
    void Command(UINT id) { Frame().OnCommand(id); }
    // True when every pixel of the picture is the same colour.
    bool PictureIsUniform() const {
        const uint32_t pitch =
            Seq().m_bih.biSizeImage / static_cast<uint32_t>(Seq().m_bih.biHeight);
        const uint8_t* bits = Seq().m_pDisplayBits.get();
        for (int32_t y = 0; y < Seq().m_bih.biHeight; ++y)
            for (int32_t x = 0; x < Seq().m_bih.biWidth * 3; ++x)
                if (bits[y * pitch + static_cast<uint32_t>(x)] != bits[x % 3]) return false;
        return true;
    }
    // A file of `bytes` bytes that takes no disk space.
    std::string Sparse(const std::string& name, off_t bytes) {
        const std::string path = m_files.File(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, bytes), 0);
        ::close(fd);
        return path;
    }

    TempDir m_files;
};

// A file with no whole frame opens without complaint; what it lacks shows black, never what the
// buffer held before; playback ends at once. The files hold the start of a black frame, so the
// whole picture must be black.
TEST_F(OpenedSequenceCatalogueTest, EmptyAndShortFilesOpenQuietlyAndPlayNothing) {
    ASSERT_TRUE(Start({"32", "32"}));
    const struct {
        const char* name;
        size_t bytes;
    } cases[] = {{"empty.yuv", 0}, {"short.yuv", 100}, {"almost.yuv", 32 * 32 * 3 / 2 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Something else on display first, so stale contents would show.
        ASSERT_TRUE(
            App().OpenDocumentFile(m_files.Write("full.yuv", std::vector<uint8_t>(1536, 250))));
        std::vector<uint8_t> black(c.bytes, 0);
        for (size_t i = 32 * 32; i < black.size(); ++i)
            black[i] = 128;
        ASSERT_TRUE(App().OpenDocumentFile(m_files.Write(c.name, black)));
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_TRUE(Seq().m_bReady);
        EXPECT_EQ(Frame().m_nFrameNumber, 1);
        EXPECT_TRUE(PictureIsUniform()) << "bytes of an earlier frame show";
        Command(ID_SEQ_PLAY);
        ASSERT_TRUE(PumpUntil([&] { return !Seq().m_bPlaying; }));
        for (const UINT id : {ID_SEQ_STEPFWD, ID_SEQ_END, ID_SEQ_STEPBACK, ID_SEQ_REWIND})
            Command(id);
        EXPECT_TRUE(Seq().m_bReady);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    }
}

// 1x1 and 2x1 frames are one and three bytes: chroma rows of no bytes at all in 4:2:0.
TEST_F(OpenedSequenceCatalogueTest, TheSmallestFramesPlayAndStep) {
    for (const char* width : {"1", "2"}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(Start({width, "1"}));
        const int frameBytes = Seq().m_nFrameBytes;
        ASSERT_GT(frameBytes, 0);
        std::vector<uint8_t> bytes;
        for (int k = 0; k < 7; ++k)
            bytes.insert(bytes.end(), static_cast<size_t>(frameBytes),
                         static_cast<uint8_t>(30 * k));
        ASSERT_TRUE(
            App().OpenDocumentFile(m_files.Write(std::string("tiny") + width + ".yuv", bytes)));
        Command(ID_SEQ_END);
        EXPECT_EQ(Frame().m_nFrameNumber, 7);
        Command(ID_SEQ_STEPBACK);
        EXPECT_EQ(Frame().m_nFrameNumber, 6);
        Frame().m_dFrameRate = 0.0;
        Command(ID_SEQ_PLAY);
        ASSERT_TRUE(PumpUntil([&] { return Frame().m_nFrameNumber == 3; }));
        Command(ID_SEQ_STOP);
        EXPECT_EQ(Seq().m_pFile->GetPosition(),
                  uint64_t(uint32_t(static_cast<int32_t>(Frame().m_nFrameNumber))) *
                      uint64_t(frameBytes));
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        Exit();
    }
}

// The largest size the dialogs offer, in 4:4:4 with a dual file: 384 MiB of picture and two
// frames of 192 MiB, from files that take no disk space.
TEST_F(OpenedSequenceCatalogueTest, ADual8192By8192Pair444Opens) {
    Store("enable444", "1");
    const off_t frame = off_t{8192} * 8192 * 3;
    const std::string left = Sparse("left.yuv", frame);
    const std::string right = Sparse("right.yuv", 2 * frame);
    ASSERT_TRUE(Start({"8192", "8192", "30", left.c_str(), right.c_str()}));
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_TRUE(Seq().m_bDual);
    EXPECT_EQ(Seq().m_nFrameBytes, 201326592);
    EXPECT_EQ(Seq().m_bih.biSizeImage, 402653184u);
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    Command(ID_SEQ_STEPFWD); // the left file has one frame only
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
}

// A dual file that is not a sequence ends dual viewing with the one message, at once.
TEST_F(OpenedSequenceCatalogueTest, DualFilesThatAreNotSequencesAreRefused) {
    ASSERT_EQ(::chmod(m_files.Path().c_str(), 0755), 0);
    const std::string fifo = m_files.File("pipe.yuv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string secret = m_files.Write("secret.yuv", std::vector<uint8_t>(1536, 1));
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    const std::string primary = m_files.Write("primary.yuv", std::vector<uint8_t>(3 * 1536, 60));
    const std::string dual = m_files.Write("dual.yuv", std::vector<uint8_t>(3 * 1536, 90));
    ASSERT_TRUE(Start({"32", "32"}));
    ASSERT_TRUE(App().OpenDocumentFile(primary));
    // The size written after each dual open must reach the file while the test runs as nobody.
    for (const QString& name : {m_configDir.path(), m_configDir.path() + "/ostrand application",
                                m_configDir.path() + "/ostrand application/ostrand.ini"})
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0777), 0);
    for (const std::string& path : {m_files.Path().string(), fifo, std::string("/dev/zero"),
                                    m_files.File("missing.yuv"), secret}) {
        SCOPED_TRACE(path);
        Doc().OpenDualFile(dual);
        ASSERT_TRUE(Seq().m_bDual);
        m_messages.clear();
        {
            UnprivilegedScope asUser;
            Doc().OpenDualFile(path);
        }
        EXPECT_EQ(m_messages, std::vector<std::string>{"Error opening dual file for loading."});
        EXPECT_FALSE(Seq().m_bDual);
        EXPECT_FALSE(Seq().m_pDualFile);
        ASSERT_TRUE(Seq().m_pFile);
        EXPECT_EQ(Seq().m_pFile->GetFilePath(), primary);
        EXPECT_TRUE(Seq().m_bReady);
    }
}

} // namespace
