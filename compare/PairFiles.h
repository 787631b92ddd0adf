// Two sequence files read side by side by frame number, each on a descriptor of its own, so that a
// search or a measurement never moves the positions that the viewer keeps in its own files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A file that cannot be opened or read; the text names the file and the cause.
class PairFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PairFiles {
public:
    // Opens both files for reading; only regular files are accepted (a FIFO never blocks here).
    // Throws PairFileError.
    PairFiles(const std::string& pathA, const std::string& pathB, uint64_t frameBytes);
    ~PairFiles();
    PairFiles(const PairFiles&) = delete;
    PairFiles& operator=(const PairFiles&) = delete;

    // Whole frames each file holds now, and the smaller of the two.
    int64_t FrameCount(int file) const;
    int64_t CommonFrameCount() const;
    const std::string& Path(int file) const { return m_path[file]; }
    uint64_t FrameBytes() const { return m_frameBytes; }

    // Reads up to `count` frames from frame `first` (counted from 1) of one file into `buffer` and
    // returns how many were read whole: fewer where the file ends. Throws PairFileError.
    int64_t ReadFrames(int file, int64_t first, int64_t count, uint8_t* buffer);
    // Hints that the files will be read front to back.
    void AdviseSequential();

private:
    int m_fd[2] = {-1, -1};
    std::string m_path[2];
    uint64_t m_frameBytes;
};
