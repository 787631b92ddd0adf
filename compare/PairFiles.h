// Two sequence files read side by side by frame number, with the layout their frames share: the
// pair the difference search and the measurement go through.
#pragma once

#include "compare/FrameView.h"
#include "compare/SequenceFile.h"
#include "formats/PixelLayout.h"

#include <array>
#include <cstdint>
#include <string>

// A pair as its callers name it: both paths, the layout and size of the frames of both, and how
// each file's frames lie (a raw file's and a Y4M stream's differ).
struct PairSource {
    std::array<std::string, 2> paths;
    PixelLayout layout;
    LayoutGeometry geometry;
    std::array<StreamFraming, 2> framing;

    // The same files, frames and framing.
    bool SameAs(const PairSource& other) const;
};

class PairFiles {
public:
    // Opens both files of `source`. Throws PairFileError.
    explicit PairFiles(const PairSource& source);
    // Takes two files already open, each with its framing set (SequenceFile::SetFrames).
    PairFiles(SequenceFile a, SequenceFile b, const PixelLayout& layout,
              const LayoutGeometry& geometry);

    SequenceFile& File(int file) { return m_file[file]; }
    const SequenceFile& File(int file) const { return m_file[file]; }
    const std::string& Path(int file) const { return m_file[file].Path(); }
    const PixelLayout& Layout() const { return m_layout; }
    const LayoutGeometry& Geometry() const { return m_geometry; }

    // Whole frames each file holds now, and the smaller of the two.
    int64_t FrameCount(int file) const { return m_file[file].FrameCount(); }
    int64_t CommonFrameCount() const;
    // Reads up to `count` frames from frame `first` (counted from 1) of one file into `buffer`
    // (File(file).RecordBytes() each) and returns how many were read whole. Throws PairFileError.
    int64_t ReadFrames(int file, int64_t first, int64_t count, uint8_t* buffer) {
        return m_file[file].ReadFrames(first, count, buffer);
    }
    // The `index`-th frame (from 0) that ReadFrames put in `buffer`, as the measures see it.
    FrameView ViewIn(int file, const uint8_t* buffer, int64_t index) const;
    // Hints that the files will be read front to back.
    void AdviseSequential();

private:
    PairFiles(std::array<SequenceFile, 2> files, const PixelLayout& layout,
              const LayoutGeometry& geometry);

    std::array<SequenceFile, 2> m_file;
    PixelLayout m_layout;
    LayoutGeometry m_geometry;
};
