/*
 * Opens regular files read-only and reads them through one descriptor, with positions counted in
 * file bytes or, while a frame map is set, in bytes of the viewer's frames. Open fills in the
 * descriptor and the path; without a descriptor the reading, seeking and measuring methods throw
 * invalidFile. Read and ReadAt share a loop that makes whole reads out of short and interrupted
 * ones. A map changes what Seek, GetPosition and GetLength count, while ReadAt keeps taking file
 * offsets; RecordOffset converts the mapped position into one.
 */
#include "platform/CFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One hook for the whole process, not owned here. The release store pairs with the acquire loads,
// so a thread that sees the pointer also sees the object set up behind it.
std::atomic<CFileReadHook*> g_readHook{nullptr};

} // namespace

void CFile::SetReadHook(CFileReadHook* hook) {
    g_readHook.store(hook, std::memory_order_release);
}

CFile::~CFile() {
    Abort();
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
    // An earlier file is closed even if this open then fails. The path keeps its old value in that
    // case, as it is set only on success.
    Abort();
    auto fail = [&](const CFileException& e) {
        if (error) *error = e;
        return false;
    };
    auto failOs = [&](int osError) {
        return fail(CFileException(CFileException::OsErrorToCause(osError), osError, path));
    };
    if (path.empty()) return fail(CFileException(CFileException::badPath, 0, path));

    // A device or a FIFO is refused before it is opened: opening one can wait for a writer or
    // have an effect of its own (a tape rewinds, a watchdog starts).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failOs(errno);
    if (!S_ISREG(st.st_mode)) return fail(CFileException::NotRegularFile(path, st.st_mode));

    // The name may be replaced between the check and the open, so the open never waits either
    // and what was opened is checked again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return failOs(errno);
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause of the failure is kept first.
        const int err = errno;
        ::close(fd);
        return failOs(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(CFileException::NotRegularFile(path, st.st_mode));
    }
    // Reads of a regular file wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A length of 0 covers the whole file. On Linux this advice turns off read-ahead for the
    // descriptor.
    if (flags & osRandomAccess) ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    m_fd = fd;
    m_path = path;
    return true;
}

void CFile::ThrowLastError() const {
    // Reads errno, so nothing that may change it can come between the failed call and this one.
    CFileException::ThrowOsError(errno, m_path);
}

// Calls readSome(out, count, done) until count bytes are in or the file ends; an interrupted call
// is repeated, any other error thrown.
template <typename ReadSome>
uint32_t CFile::ReadWhole(void* buffer, uint32_t count, ReadSome readSome) const {
    auto* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = readSome(out + done, count - done, done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError();
        }
        // Zero bytes means the end of the file: the caller gets a smaller count, not an error.
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, m_path);
    if (CFileReadHook* hook = g_readHook.load(std::memory_order_acquire))
        hook->BeforeRead(*this, GetPosition(), count);
    return ReadWhole(buffer, count, [this](char* out, uint32_t want, uint32_t) {
        return ::read(m_fd, out, want);
    });
}

uint32_t CFile::ReadAt(uint64_t offset, void* buffer, uint32_t count) const {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, m_path);
    if (CFileReadHook* hook = g_readHook.load(std::memory_order_acquire))
        hook->BeforeRead(*this, offset, count);
    return ReadWhole(buffer, count, [this, offset](char* out, uint32_t want, uint32_t done) {
        // pread does not move the descriptor's position, so the offset must advance by hand: when
        // 60 of 100 bytes at 1000 are in, the next call asks for 40 at 1060.
        return ::pread(m_fd, out, want, static_cast<off_t>(offset + done));
    });
}

void CFile::AdviseWillNeed(uint64_t offset, uint64_t length) const {
    // posix_fadvise takes a length of 0 as "to the end of the file", so an empty range must not
    // reach it.
    if (m_fd < 0 || length == 0) return;
    if (CFileReadHook* hook = g_readHook.load(std::memory_order_acquire))
        hook->OnAdviseWillNeed(*this, offset, length);
    ::posix_fadvise(m_fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                    POSIX_FADV_WILLNEED);
}

uint64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, m_path);
    // With a map the position is only a number: the descriptor stays where it is, and a position
    // past the end is accepted.
    if (m_map) {
        const uint64_t base = from == begin ? 0 : from == current ? m_mappedPosition : GetLength();
        // Adding 1 before negating keeps INT64_MIN from overflowing. An offset of -5 gives 4 + 1 =
        // 5 and is refused when the base is below 5.
        if (offset < 0 && uint64_t(-(offset + 1)) + 1 > base)
            throw CFileException(CFileException::badSeek, EINVAL, m_path);
        // The unsigned sum wraps, so a negative offset subtracts: base 10 and offset -3 give 7.
        m_mappedPosition = base + uint64_t(offset);
        return m_mappedPosition;
    }
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        const int err = errno;
        throw CFileException(CFileException::badSeek, err, m_path);
    }
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetPosition() const {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, m_path);
    if (m_map) return m_mappedPosition;
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) ThrowLastError();
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetLength() const {
    const uint64_t length = FileLength();
    if (!m_map) return length;
    // Whole records count whole frames; a partial record, less than one frame.
    const FrameMap& m = *m_map;
    // The test for zero also protects the divisions below.
    if (length <= m.start || m.recordBytes == 0) return 0;
    const uint64_t records = (length - m.start) / m.recordBytes;
    if (records >= m.frames) return m.frames * m.frameBytes;
    // The rest is scaled from record bytes to frame bytes. With start 100, records of 1000, frames
    // of 500 and a file of 2600 bytes, there are 2 records and a rest of 500, so the length is
    // 1000 + 250 = 1250.
    const uint64_t rest = (length - m.start) % m.recordBytes;
    return records * m.frameBytes + rest * m.frameBytes / m.recordBytes;
}

uint64_t CFile::FileLength() const {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, EBADF, m_path);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) ThrowLastError();
    return static_cast<uint64_t>(st.st_size);
}

void CFile::SetFrameMap(const std::optional<FrameMap>& map) {
    if (map == m_map) return;
    m_map = map;
    m_mappedPosition = 0;
    // Without a map the descriptor's own position counts again. It has not followed the mapped
    // seeks, so it is put back to 0.
    if (!map && m_fd >= 0) ::lseek(m_fd, 0, SEEK_SET);
}

uint64_t CFile::RecordOffset() const {
    if (!m_map || m_map->frameBytes == 0) return m_mappedPosition;
    const FrameMap& m = *m_map;
    const uint64_t frame = m_mappedPosition / m.frameBytes;
    const uint64_t within = m_mappedPosition % m.frameBytes;
    // Whole frames become whole records and the remainder is scaled. With start 100, frames of 500
    // and records of 1000, position 750 is frame 1 plus 250 and gives 100 + 1000 + 500 = 1600.
    return m.start + frame * m.recordBytes + within * m.recordBytes / m.frameBytes;
}

std::string CFile::GetFileName() const {
    const auto slash = m_path.find_last_of('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

void CFile::Close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Forgotten before closing, because Linux releases the descriptor even when close reports an
    // error. A second close from Abort or the destructor could hit another file that got the same
    // number.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowLastError();
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
