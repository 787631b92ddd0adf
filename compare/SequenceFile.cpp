/*
 * Opens a regular file for reading, holds its descriptor and reads whole frames from it by number.
 * SetFrames must come before the frame calls, as it gives them the frame size and the framing that
 * offsets are worked out from. Reads go through ReadAt at explicit offsets, so they share no file
 * position and several threads can read through one object once it is set up. A failed open, fstat
 * or pread ends in a PairFileError that names the path.
 */
#include "compare/SequenceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
    throw PairFileError(path + ": " + what + ": " + std::strerror(error));
}

// Opened without blocking, then checked: anything but a regular file is refused.
int OpenRegularFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, so the check of the
    // file type is reached.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Fail(path, "cannot open", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, as close may overwrite errno.
        const int error = errno;
        ::close(fd);
        Fail(path, "cannot open", error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw PairFileError(path + ": not a regular file");
    }
    return fd;
}

} // namespace

// m_fd has to be declared ahead of m_path: members are set in declaration order, and the path must
// be used before it is moved from.
SequenceFile::SequenceFile(std::string path)
    : m_fd(OpenRegularFile(path)), m_path(std::move(path)) {}

SequenceFile::~SequenceFile() {
    if (m_fd >= 0) ::close(m_fd);
}

// The source is left with -1, so its destructor does not close the descriptor now owned here.
SequenceFile::SequenceFile(SequenceFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)),
      m_frameBytes(other.m_frameBytes), m_framing(other.m_framing) {}

uint64_t SequenceFile::Length() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) Fail(m_path, "cannot read", errno);
    return static_cast<uint64_t>(st.st_size);
}

size_t SequenceFile::ReadAt(uint64_t offset, uint8_t* to, size_t count) const {
    size_t done = 0;
    while (done < count) {
        const size_t step = std::min<size_t>(count - done, size_t{1} << 30);
        const ssize_t n = ::pread(m_fd, to + done, step, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(m_path, "cannot read", errno);
        }
        // End of file: the caller gets the shorter count, not an error.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::optional<Y4mHeader> SequenceFile::ReadY4mHeader(std::string* error) const {
    std::vector<uint8_t> start(kY4mProbeBytes);
    // Cut to the bytes really read, so that a short file is not parsed with zeros behind it.
    start.resize(ReadAt(0, start.data(), start.size()));
    return ParseY4mHeader(start, error);
}

StreamFraming SequenceFile::Y4mFraming(const Y4mHeader& header) const {
    return Y4mStreamFraming(
        header, Length(), [this](uint64_t at, uint8_t* to, size_t n) { return ReadAt(at, to, n); });
}

void SequenceFile::SetFrames(uint64_t frameBytes, const StreamFraming& framing) {
    if (frameBytes == 0) throw PairFileError(m_path + ": frames of no bytes");
    m_frameBytes = frameBytes;
    m_framing = framing;
}

int64_t SequenceFile::FrameCount() const {
    return static_cast<int64_t>(m_framing.FramesIn(Length(), m_frameBytes));
}

int64_t SequenceFile::MarkedFrames(const uint8_t* buffer, int64_t count) const {
    const uint32_t line = m_framing.frameHeaderBytes;
    if (line == 0) return count;
    for (int64_t k = 0; k < count; ++k)
        if (!IsY4mFrameLine(std::span(buffer + uint64_t(k) * RecordBytes(), line))) return k;
    return count;
}

int64_t SequenceFile::ReadFrames(int64_t first, int64_t count, uint8_t* buffer) const {
    if (first < 1 || count <= 0 || m_frameBytes == 0) return 0;
    const auto index = static_cast<uint64_t>(first - 1);
    if (index >= m_framing.frames) return 0;
    // Cut to the frames the framing knows of: from frame 9 of 10, a request for 4 becomes 2.
    count = static_cast<int64_t>(std::min(uint64_t(count), m_framing.frames - index));
    const uint64_t record = RecordBytes();
    const size_t n = ReadAt(m_framing.RecordOffset(index, m_frameBytes), buffer,
                            static_cast<size_t>(uint64_t(count) * record));
    // Integer division drops a frame read in part: 2.5 records count as 2.
    return MarkedFrames(buffer, static_cast<int64_t>(n / record));
}

std::unique_ptr<uint8_t[]> SequenceFile::FrameBuffer(int64_t frames) const {
    const uint64_t bytes = static_cast<uint64_t>(frames) * RecordBytes();
    // With nothrow a failed allocation comes back as null and can be reported with the path and
    // the size. The bytes start uninitialised.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
    if (!buffer)
        throw PairFileError(m_path + ": not enough memory to read " + std::to_string(frames) +
                            (frames == 1 ? " frame" : " frames") + " of " +
                            std::to_string(RecordBytes()) + " bytes");
    return buffer;
}

void SequenceFile::AdviseSequential() const {
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}
