// One sequence file read by frame number on a descriptor of its own, so that a search or a
// measurement never moves the positions the viewer keeps in its own files. Its frames lie as its
// framing says: a raw file's back to back, a Y4M stream's each behind its FRAME line.
#pragma once

#include "formats/Y4mStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// A file that cannot be opened or read, or whose frames cannot be had in memory; the text names
// the file and the cause.
class PairFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SequenceFile {
public:
    // Opens `path` for reading; only a regular file is accepted (a FIFO never blocks here).
    // Throws PairFileError.
    explicit SequenceFile(std::string path);
    ~SequenceFile();
    SequenceFile(SequenceFile&& other) noexcept;
    SequenceFile& operator=(SequenceFile&&) = delete;
    SequenceFile(const SequenceFile&) = delete;
    SequenceFile& operator=(const SequenceFile&) = delete;

    const std::string& Path() const { return m_path; }
    uint64_t Length() const;
    // Reads up to `count` bytes at `offset`; fewer only where the file ends. Throws PairFileError.
    size_t ReadAt(uint64_t offset, uint8_t* to, size_t count) const;
    // The Y4M stream header the file starts with; empty, with `error` in words for the user
    // (without the file's name), when it cannot be understood.
    std::optional<Y4mHeader> ReadY4mHeader(std::string* error) const;
    // The framing of the stream with `header` that this file holds now.
    StreamFraming Y4mFraming(const Y4mHeader& header) const;

    // From now on the file holds frames of `frameBytes` bytes of samples, lying as `framing` says.
    void SetFrames(uint64_t frameBytes, const StreamFraming& framing = {});
    uint64_t FrameBytes() const { return m_frameBytes; }
    // Bytes of one frame as ReadFrames puts it in a buffer: its FRAME line, then its samples.
    uint64_t RecordBytes() const { return m_framing.RecordBytes(m_frameBytes); }
    // Whole frames the file holds now.
    int64_t FrameCount() const;
    // Reads up to `count` frames from frame `first` (counted from 1) into `buffer`, RecordBytes()
    // each, and returns how many were read whole: fewer where the file ends or a FRAME line is
    // missing. Throws PairFileError.
    int64_t ReadFrames(int64_t first, int64_t count, uint8_t* buffer) const;
    // Room for `frames` frames as ReadFrames puts them. Throws PairFileError, naming the file,
    // when the memory cannot be had.
    std::unique_ptr<uint8_t[]> FrameBuffer(int64_t frames) const;
    // The samples of the `index`-th frame (from 0) that ReadFrames put in `buffer`.
    const uint8_t* FrameIn(const uint8_t* buffer, int64_t index) const {
        return buffer + uint64_t(index) * RecordBytes() + m_framing.frameHeaderBytes;
    }
    // Hints that the file will be read front to back.
    void AdviseSequential() const;

private:
    int64_t MarkedFrames(const uint8_t* buffer, int64_t count) const;

    int m_fd = -1;
    std::string m_path;
    uint64_t m_frameBytes = 0;
    StreamFraming m_framing;
};
