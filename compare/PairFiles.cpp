#include "compare/PairFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
    throw PairFileError(path + ": " + what + ": " + std::strerror(error));
}

// Opened without blocking, then checked: anything but a regular file is refused.
int OpenRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Fail(path, "cannot open", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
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

PairFiles::PairFiles(const std::string& pathA, const std::string& pathB, uint64_t frameBytes)
    : m_path{pathA, pathB}, m_frameBytes(frameBytes) {
    if (frameBytes == 0) throw PairFileError("frames of no bytes");
    m_fd[0] = OpenRegularFile(pathA);
    try {
        m_fd[1] = OpenRegularFile(pathB);
    } catch (...) {
        ::close(m_fd[0]);
        throw;
    }
}

PairFiles::~PairFiles() {
    for (int fd : m_fd)
        if (fd >= 0) ::close(fd);
}

int64_t PairFiles::FrameCount(int file) const {
    struct stat st {};
    if (::fstat(m_fd[file], &st) != 0) Fail(m_path[file], "cannot read", errno);
    return static_cast<int64_t>(static_cast<uint64_t>(st.st_size) / m_frameBytes);
}

int64_t PairFiles::CommonFrameCount() const {
    return std::min(FrameCount(0), FrameCount(1));
}

int64_t PairFiles::ReadFrames(int file, int64_t first, int64_t count, uint8_t* buffer) {
    if (first < 1 || count <= 0) return 0;
    const uint64_t wanted = static_cast<uint64_t>(count) * m_frameBytes;
    auto offset = static_cast<off_t>(static_cast<uint64_t>(first - 1) * m_frameBytes);
    uint64_t done = 0;
    while (done < wanted) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(wanted - done, 1u << 30));
        const ssize_t n = ::pread(m_fd[file], buffer + done, step, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(m_path[file], "cannot read", errno);
        }
        if (n == 0) break;
        done += static_cast<uint64_t>(n);
        offset += n;
    }
    return static_cast<int64_t>(done / m_frameBytes);
}

void PairFiles::AdviseSequential() {
    for (int fd : m_fd)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}
