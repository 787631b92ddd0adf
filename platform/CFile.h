// A read-only binary file on a POSIX descriptor, with the operations the viewer uses.
#pragma once

#include "platform/CFileException.h"

#include <cstdint>
#include <optional>
#include <string>

class CFile;

// Stands in for the disk in tests (a read that stalls, a count of the bytes read): when one is
// set, every read of a CFile calls it first, on the thread that reads, with the file, the offset
// and the byte count asked for.
class CFileReadHook {
public:
    virtual ~CFileReadHook() = default;
    virtual void BeforeRead(const CFile& file, uint64_t offset, uint32_t count) = 0;
    // Called by AdviseWillNeed, on the thread that gives the advice.
    virtual void OnAdviseWillNeed(const CFile& /*file*/, uint64_t /*offset*/, uint64_t /*length*/) {
    }
};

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
    // Reads up to `count` bytes at `offset`, leaving the position alone; fewer only at the end
    // of the file. Several threads may read one file at once this way.
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count) const;
    // Tells the system that the bytes [offset, offset + length) will be read soon, so that it
    // reads them from the disk meanwhile. Only a hint: nothing is reported.
    void AdviseWillNeed(uint64_t offset, uint64_t length) const;
    // Moves the position and returns the new one; a position before the start raises badSeek.
    uint64_t Seek(int64_t offset, SeekPosition from);
    uint64_t GetPosition() const;
    uint64_t GetLength() const;

    // Where the frames of a sequence file lie when they are not back to back from byte 0: after a
    // stream header, each behind a header of its own, or of another size than the frames the
    // viewer counts in. With a map, the position, the length and Seek count in the viewer's
    // frames of `frameBytes` bytes; frame k (from 0) is the record of `recordBytes` bytes at file
    // offset start + k * recordBytes, and only the first `frames` records count. A file without a
    // map is its own bytes.
    struct FrameMap {
        uint64_t start = 0;
        uint64_t recordBytes = 0;
        uint32_t frameBytes = 0;
        uint64_t frames = UINT64_MAX;
        bool operator==(const FrameMap&) const = default;
    };
    // A different map starts the position at 0; the same map keeps it.
    void SetFrameMap(const std::optional<FrameMap>& map);
    const std::optional<FrameMap>& GetFrameMap() const { return m_map; }
    // The file offset of the record of the frame the position lies in (mapped files only).
    uint64_t RecordOffset() const;

    std::string GetFileName() const; // the name without its directory
    const std::string& GetFilePath() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    void Close(); // raises CFileException when the system reports an error
    void Abort(); // closes, ignoring every error

    // The hook every read calls first, or none (null). Set it only while no file is read.
    static void SetReadHook(CFileReadHook* hook);

private:
    [[noreturn]] void ThrowLastError() const;
    template <typename ReadSome>
    uint32_t ReadWhole(void* buffer, uint32_t count, ReadSome readSome) const;

    uint64_t FileLength() const;

    int m_fd = -1;
    std::string m_path;
    std::optional<FrameMap> m_map;
    uint64_t m_mappedPosition = 0; // the position in the map's frames, while there is a map
};
