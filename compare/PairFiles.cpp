/*
 * Opens two sequence files and sets each one's frame size and framing, after which the pair gives
 * out frame counts and frame views by file number, 0 or 1. Every constructor ends in the one that
 * takes an array of files, so both files are open before the members are set.
 */
#include "compare/PairFiles.h"

#include <algorithm>

bool PairSource::SameAs(const PairSource& other) const {
    return paths == other.paths && layout == other.layout &&
           geometry.width == other.geometry.width && geometry.height == other.geometry.height &&
           framing == other.framing;
}

namespace {

SequenceFile OpenFramed(const PairSource& source, int file) {
    SequenceFile opened(source.paths[file]);
    // Both files get the same frame size but each its own framing; reading by frame number rests
    // on this step.
    opened.SetFrames(static_cast<uint64_t>(source.geometry.frameBytes), source.framing[file]);
    return opened;
}

// One after the other, so that the first file that cannot be opened is the one named.
std::array<SequenceFile, 2> OpenBoth(const PairSource& source) {
    SequenceFile a = OpenFramed(source, 0);
    SequenceFile b = OpenFramed(source, 1);
    return {std::move(a), std::move(b)};
}

} // namespace

PairFiles::PairFiles(const PairSource& source)
    : PairFiles(OpenBoth(source), source.layout, source.geometry) {}

PairFiles::PairFiles(SequenceFile a, SequenceFile b, const PixelLayout& layout,
                     const LayoutGeometry& geometry)
    : PairFiles(std::array<SequenceFile, 2>{std::move(a), std::move(b)}, layout, geometry) {}

PairFiles::PairFiles(std::array<SequenceFile, 2> files, const PixelLayout& layout,
                     const LayoutGeometry& geometry)
    : m_file(std::move(files)), m_layout(layout), m_geometry(geometry) {}

int64_t PairFiles::CommonFrameCount() const {
    return std::min(FrameCount(0), FrameCount(1));
}

// `index` counts from the start of the buffer, not of the file: after a read from frame 10 on,
// index 2 is frame 12.
FrameView PairFiles::ViewIn(int file, const uint8_t* buffer, int64_t index) const {
    return FrameViewOf(m_layout, m_geometry, m_file[file].FrameIn(buffer, index));
}

void PairFiles::AdviseSequential() {
    for (const SequenceFile& file : m_file)
        file.AdviseSequential();
}
