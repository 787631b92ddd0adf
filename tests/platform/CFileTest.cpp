/*
 * Exercises CFile on real files in a temporary folder: reading, seeking, opening and the ways
 * these fail. Two styles of failure are told apart: Open returns false and fills an optional
 * CFileException, while reads, seeks and queries on a file that is not open, and seeks before the
 * start, throw one. Other tests pin down which kinds of file are refused, and what an open file
 * shows once its name is removed, replaced or truncated from outside. Most setup goes straight to
 * POSIX calls, so the expected results do not depend on CFile itself.
 */
#include "platform/CFile.h"

#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The shift is done in 64 bits, so multiples such as 5 * kGiB do not overflow a 32-bit integer.
constexpr uint64_t kGiB = uint64_t(1) << 30;

class CFileTest : public testing::Test {
protected:
    // A sparse file of `bytes` zero bytes; it takes no disk space.
    std::string Sparse(const std::string& name, uint64_t bytes) {
        const std::string path = dir.File(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        // Extending an empty file leaves a hole that reads as zeros; the seek test relies on that
        // when it expects the last byte to be 0.
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
        ::close(fd);
        return path;
    }
    TempDir dir;
};

TEST_F(CFileTest, ReadsAtThePositionAndStopsAtTheEnd) {
    const std::string path = dir.Write("clip.yuv", {1, 2, 3, 4, 5, 6, 7});
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::kSequenceOpenFlags));
    EXPECT_TRUE(file.IsOpen());
    uint8_t buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(buffer[2], 3);
    // Three of the seven bytes are consumed, so a request for 8 gives the 4 that remain, starting
    // with value 4. At the end a read returns 0 instead of raising.
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.GetLength(), 7u);
    EXPECT_EQ(file.GetFileName(), "clip.yuv");
    EXPECT_EQ(file.GetFilePath(), path);
}

// Positions beyond 4 GiB, from each origin, on a sparse 5 GiB file.
TEST_F(CFileTest, SeekFromEveryOriginWith64BitPositions) {
    const uint64_t length = 5 * kGiB;
    CFile file;
    ASSERT_TRUE(file.Open(Sparse("big.yuv", length), CFile::kSequenceOpenFlags));
    EXPECT_EQ(file.GetLength(), length);

    // The steps build on each other, so their order matters: 4 GiB + 512 plus 100 is 4 GiB + 612,
    // and going back 3 GiB from there gives 1 GiB + 612. Steps from begin or end do not depend on
    // the position before them.
    const struct {
        int64_t offset;
        CFile::SeekPosition from;
        uint64_t position;
    } steps[] = {
        {int64_t(4 * kGiB + 512), CFile::begin, 4 * kGiB + 512},
        {100, CFile::current, 4 * kGiB + 612},
        {-int64_t(3 * kGiB), CFile::current, kGiB + 612},
        {0, CFile::end, length},
        {-1, CFile::end, length - 1},
        {0, CFile::begin, 0},
        {int64_t(6 * kGiB), CFile::begin, 6 * kGiB}, // past the end is allowed; reads give 0
    };
    for (const auto& s : steps) {
        EXPECT_EQ(file.Seek(s.offset, s.from), s.position) << s.offset << " from " << s.from;
        EXPECT_EQ(file.GetPosition(), s.position);
    }
    // The last step left the position at 6 GiB, 1 GiB past the end. Starting the byte at 7 makes
    // the later check for 0 prove that the second read really stored something.
    uint8_t byte = 7;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    file.Seek(-1, CFile::end);
    EXPECT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(file.GetPosition(), length);
}

TEST_F(CFileTest, ASeekBeforeTheStartRaisesAndKeepsThePosition) {
    const std::string path = dir.Write("clip.yuv", std::vector<uint8_t>(100, 1));
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::kSequenceOpenFlags));
    file.Seek(40, CFile::begin);
    // With the position at 40 in a file of 100 bytes, each offset misses the start by exactly one:
    // 0 - 1, 40 - 41 and 100 - 101 all give -1.
    const struct {
        int64_t offset;
        CFile::SeekPosition from;
    } refused[] = {{-1, CFile::begin}, {-41, CFile::current}, {-101, CFile::end}};
    for (const auto& r : refused) {
        try {
            file.Seek(r.offset, r.from);
            ADD_FAILURE() << "seek to " << r.offset << " from " << r.from << " accepted";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::badSeek);
            EXPECT_EQ(e.m_lOsError, EINVAL);
            EXPECT_EQ(e.m_strFileName, path);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        // Checked after each refusal, because the step from current is only out of range by one if
        // the position is still 40.
        EXPECT_EQ(file.GetPosition(), 40u);
    }
}

TEST_F(CFileTest, AMissingFileFailsOpenAndDescribesWhy) {
    const std::string path = dir.File("missing.yuv");
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(path, CFile::kSequenceOpenFlags, &error));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ENOENT);
    EXPECT_EQ(error.m_strFileName, path);
    EXPECT_NE(error.GetErrorMessage().find(path), std::string::npos) << error.GetErrorMessage();
    EXPECT_FALSE(file.Open(path, CFile::kSequenceOpenFlags)); // no error object needed
}

TEST_F(CFileTest, AnEmptyNameFailsOpen) {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open("", CFile::kSequenceOpenFlags, &error));
    // Only the presence of a cause is required here; the wording is fixed instead, since there is
    // no path for the message to name.
    EXPECT_NE(error.m_cause, CFileException::none);
    EXPECT_EQ(error.GetErrorMessage(), "No file name was given.");
}

TEST_F(CFileTest, ADirectoryIsRefused) {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(dir.Path().string(), CFile::kSequenceOpenFlags, &error));
    EXPECT_EQ(error.m_cause, CFileException::notRegularFile);
    EXPECT_EQ(error.m_strFileName, dir.Path().string());
}

// A FIFO without a writer would block a plain open; it is refused at once instead.
TEST_F(CFileTest, AFifoIsRefusedWithoutBlocking) {
    const std::string path = dir.File("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The open runs on a thread of its own, so that this thread can time it and stays free to
    // release it if it blocks.
    auto opened = std::async(std::launch::async, [&] {
        CFile file;
        CFileException error;
        const bool ok = file.Open(path, CFile::kSequenceOpenFlags, &error);
        return std::pair{ok, error.m_cause};
    });
    if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Release the blocked open by appearing as a writer, so the test ends and fails.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        // The writer stays open until the blocked open has returned. The release has to come
        // before FAIL leaves the test, because a future from std::async waits for its task when
        // destroyed and would hang there.
        opened.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "opening a FIFO blocked";
    }
    const auto [ok, cause] = opened.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(cause, CFileException::notRegularFile);
}

// Every operation on a file that is not open raises, naming the file it last had.
TEST_F(CFileTest, OperationsAfterCloseRaise) {
    const std::string path = dir.Write("clip.yuv", {1, 2, 3});
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::kSequenceOpenFlags));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    file.Close(); // closing twice is harmless
    file.Abort();
    uint8_t byte;
    // Takes any callable, so one check serves operations with different results. The expected name
    // is the path given to Open, which must therefore survive Close.
    const auto expectRaises = [&](auto operation, const char* what) {
        try {
            operation();
            ADD_FAILURE() << what << " did not raise";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_strFileName, path) << what;
        }
    };
    expectRaises([&] { file.Read(&byte, 1); }, "Read");
    expectRaises([&] { file.Seek(0, CFile::begin); }, "Seek");
    expectRaises([&] { file.GetPosition(); }, "GetPosition");
    expectRaises([&] { file.GetLength(); }, "GetLength");
}

// There is no Close between the two opens. The lengths differ, 2 and 3 bytes, so a handle still on
// the first file would show even if the name had changed.
TEST_F(CFileTest, OpeningAgainReplacesTheFirstFile) {
    CFile file;
    ASSERT_TRUE(file.Open(dir.Write("a.yuv", {1, 2}), CFile::kSequenceOpenFlags));
    ASSERT_TRUE(file.Open(dir.Write("b.yuv", {9, 9, 9}), CFile::kSequenceOpenFlags));
    EXPECT_EQ(file.GetFileName(), "b.yuv");
    EXPECT_EQ(file.GetLength(), 3u);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Nothing but a regular file can hold a sequence; the message says what the name is instead.
TEST_F(CFileTest, EveryOtherKindOfFileIsRefusedAndNamed) {
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.File("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array; snprintf keeps the copy within it and terminates it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // bind is what creates the socket's name in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The link has an ordinary clip name, so the refusal must come from what it leads to, while
    // the message must still show the link's own path.
    const std::string deviceLink = dir.File("zero.yuv");
    ASSERT_EQ(::symlink("/dev/zero", deviceLink.c_str()), 0);

    const struct {
        std::string path;
        const char* kind;
    } cases[] = {
        {dir.Path().string(), "a folder"}, {fifo, "a named pipe"},   {"/dev/zero", "a device"},
        {"/dev/null", "a device"},         {deviceLink, "a device"}, {socketPath, "a socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path, CFile::kSequenceOpenFlags, &error));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(error.m_cause, CFileException::notRegularFile);
        const std::string text = error.GetErrorMessage();
        EXPECT_TRUE(Contains(text, c.path)) << text;
        EXPECT_TRUE(Contains(text, c.kind)) << text;
        EXPECT_TRUE(Contains(text, "not a regular file")) << text;
        EXPECT_EQ(text, error.what());
    }
    ::close(sock);
}

TEST_F(CFileTest, NamesWithSpacesAndOtherScriptsOpen) {
    // The names cover a double space, a leading space and characters beyond ASCII; GetFileName
    // must give each back unchanged, neither trimmed nor converted.
    for (const std::string name : {"clip with  spaces.yuv", "Grüße – 日本語 ✓.yuv", " lead.yuv"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Write(name, {1, 2, 3});
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::kSequenceOpenFlags));
        EXPECT_EQ(file.GetFileName(), name);
        EXPECT_EQ(file.GetLength(), 3u);
    }
    // A link to a regular file is that file.
    const std::string link = dir.File("link.yuv");
    // Links to a file the loop above wrote, so this must follow the loop.
    ASSERT_EQ(::symlink(dir.File(" lead.yuv").c_str(), link.c_str()), 0);
    CFile file;
    ASSERT_TRUE(file.Open(link, CFile::kSequenceOpenFlags));
    EXPECT_EQ(file.GetLength(), 3u);
}

TEST_F(CFileTest, AFileWithoutReadPermissionIsRefused) {
    // Lets other users enter the folder, so that the refusal below comes from the file's own mode
    // and not from an unreachable path.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string path = dir.Write("secret.yuv", {1, 2, 3});
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // Permission bits do not stop root, so privileges are dropped before opening, and only after
    // the file and its mode are set up.
    UnprivilegedScope asUser;
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(path, CFile::kSequenceOpenFlags, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_EQ(error.m_lOsError, EACCES);
    EXPECT_TRUE(Contains(error.GetErrorMessage(), "Access to " + path + " was denied"))
        << error.GetErrorMessage();
}

// What an open file shows when another program changes the name it was opened by: removed or
// replaced, it is still the file that was opened; truncated, reads end where it now ends.
TEST_F(CFileTest, AnOpenFileOutlivesItsNameAndSeesATruncation) {
    const std::vector<uint8_t> bytes(64, 7);
    const std::string removed = dir.Write("removed.yuv", bytes);
    const std::string replaced = dir.Write("replaced.yuv", bytes);
    const std::string truncated = dir.Write("truncated.yuv", bytes);
    CFile a, b, c;
    ASSERT_TRUE(a.Open(removed, CFile::kSequenceOpenFlags));
    ASSERT_TRUE(b.Open(replaced, CFile::kSequenceOpenFlags));
    ASSERT_TRUE(c.Open(truncated, CFile::kSequenceOpenFlags));
    // Moves to the middle before the truncation to 40 bytes, so that 40 - 32 = 8 bytes are left to
    // read.
    c.Seek(32, CFile::begin);

    ASSERT_EQ(::unlink(removed.c_str()), 0);
    // The rename puts a one-byte file under the old name. Reading 64 bytes through b below shows
    // that it still holds the original.
    ASSERT_EQ(::rename(dir.Write("other.yuv", {9}).c_str(), replaced.c_str()), 0);
    ASSERT_EQ(::truncate(truncated.c_str(), 40), 0);

    uint8_t buffer[64] = {};
    EXPECT_EQ(a.Read(buffer, 64), 64u);
    EXPECT_EQ(b.Read(buffer, 64), 64u);
    EXPECT_EQ(buffer[63], 7);
    // The length was 64 when the file was opened, so it has to be asked for afresh and not
    // remembered.
    EXPECT_EQ(c.GetLength(), 40u);
    EXPECT_EQ(c.Read(buffer, 32), 8u);
    c.Seek(0, CFile::end);
    EXPECT_EQ(c.Read(buffer, 32), 0u);
    ASSERT_EQ(::truncate(truncated.c_str(), 0), 0);
    // Position 0 is also the end of the emptied file; seeking there is valid and the read gives 0.
    EXPECT_EQ(c.Seek(0, CFile::begin), 0u);
    EXPECT_EQ(c.Read(buffer, 32), 0u);
}

} // namespace
