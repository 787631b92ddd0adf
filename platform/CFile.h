// A read-only binary file on a POSIX descriptor, with the operations the viewer uses.
#pragma once

#include "platform/CFileException.h"

#include <cstdint>
#include <string>

class CFile {
public:
    // Open flags. Linux has no share modes: the share flags are accepted and have no effect.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        shareDenyWrite = 0x0020,
        shareDenyNone = 0x0040,
        typeBinary = 0x8000,
        osRandomAccess = 0x40000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    // The flags both sequence files are opened with.
    static constexpr unsigned kSequenceOpenFlags =
        modeRead | shareDenyNone | typeBinary | osRandomAccess;

    CFile() = default;
    ~CFile(); // abandons an open file without reporting errors
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens an existing regular file for reading. Returns false on failure and, when `error` is
    // given, describes the failure there. Never blocks: FIFOs, devices and directories are refused.
    bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);

    // Reads up to `count` bytes at the current position; fewer only at the end of the file.
    uint32_t Read(void* buffer, uint32_t count);
    // Moves the position and returns the new one; a position before the start raises badSeek.
    uint64_t Seek(int64_t offset, SeekPosition from);
    uint64_t GetPosition() const;
    uint64_t GetLength() const;

    std::string GetFileName() const; // the name without its directory
    const std::string& GetFilePath() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    void Close(); // raises CFileException when the system reports an error
    void Abort(); // closes, ignoring every error

private:
    [[noreturn]] void ThrowLastError() const;

    int m_fd = -1;
    std::string m_path;
};
