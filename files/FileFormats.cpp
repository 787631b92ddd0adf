// What a file's Y4M header or name says about how to show it, and how much of that the viewer
// takes: a header's size, rate and layout always; a name's when "Size from File Name" is on, its
// size and rate unless the command line gave them. Nothing taken from a file is stored.
#include "document/OstrandDoc.h"

#include "window/MainFrameState.h"

#include <vector>

namespace {

std::string SizeText(int32_t w, int32_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

} // namespace

bool COstrandDoc::DescribeFile(CFile& file, FileFormat& format, std::string* error) {
    format = FileFormat{};
    // Raw files are known by their names alone: opening one reads nothing but its frames.
    if (IsY4mFileName(file.GetFileName())) {
        std::vector<uint8_t> start(kY4mProbeBytes);
        start.resize(file.ReadAt(0, start.data(), uint32_t(start.size())));
        const auto header = ParseY4mHeader(start, error);
        if (!header) return false;
        format.y4m = true;
        format.header = *header;
        format.stream =
            Y4mStreamFraming(*header, file.GetLength(), [&](uint64_t at, uint8_t* to, size_t n) {
                return size_t(file.ReadAt(at, to, uint32_t(n)));
            });
        return true;
    }
    if (m_sizeFromName) format.name = GuessFromFileName(file.GetFileName());
    return true;
}

std::string COstrandDoc::TakePrimaryFormat(const FileFormat& format) {
    CMainFrameState* state = GetFrameState();
    const NameGuess& name = format.name;
    const bool nameSize = name.size && !m_commandLineSize;
    const bool nameRate = name.framesPerSecond > 0.0 && !m_commandLineRate;
    std::string notice;
    int32_t width = m_chosenWidth, height = m_chosenHeight;
    PixelLayout layout = m_chosenLayout;
    double rate = m_chosenRate;
    if (format.y4m) {
        width = format.header.width;
        height = format.header.height;
        layout = format.header.layout;
        if (format.header.FramesPerSecond() > 0.0) rate = format.header.FramesPerSecond();
    } else {
        if (nameSize) {
            width = name.size->width;
            height = name.size->height;
        }
        if (nameRate) rate = name.framesPerSecond;
        if (name.layout) layout = *name.layout;
        notice = DescribeNameGuess(name, nameSize, nameRate, name.layout.has_value());
    }
    m_seq.m_nReqWidth = width;
    m_seq.m_nReqHeight = height;
    m_seq.SetLayout(layout);
    TakeFileColour(format, width, height);
    m_seq.m_primaryStream = format.stream;
    m_sizeFromFile = format.y4m || nameSize;
    if (state) state->m_dFrameRate = rate;
    return notice;
}

bool COstrandDoc::FitsSize(const FileFormat& format, int32_t width, int32_t height,
                           std::string* why) const {
    if (!format.y4m || (format.header.width == width && format.header.height == height))
        return true;
    *why = "its header gives " + SizeText(format.header.width, format.header.height) +
           ", and a Y4M stream is shown only at its own size, not at " + SizeText(width, height);
    return false;
}

std::string COstrandDoc::TakeDualFormat(const CFile& file, const FileFormat& format) {
    m_seq.m_dualStream = format.stream;
    m_seq.m_dualLayout.reset();
    m_dualStreamSize.reset();
    std::optional<FrameSizeGuess> size;
    if (format.y4m) {
        m_seq.m_dualLayout = format.header.layout;
        size = m_dualStreamSize = FrameSizeGuess{format.header.width, format.header.height};
    } else {
        if (format.name.layout) m_seq.m_dualLayout = format.name.layout;
        size = format.name.size;
    }
    if (!size || (size->width == m_seq.m_nReqWidth && size->height == m_seq.m_nReqHeight))
        return {};
    return file.GetFileName() + " is " + SizeText(size->width, size->height) +
           "; it is shown at the primary's " + SizeText(m_seq.m_nReqWidth, m_seq.m_nReqHeight);
}

// A Y4M header's XCOLORRANGE chooses the range for that file while the user has chosen no
// conversion: BT.709 for HD sizes and above, BT.601 below, as players guess the matrix of a file
// that does not name it. Any other file goes back to the built-in tables.
void COstrandDoc::TakeFileColour(const FileFormat& format, int32_t width, int32_t height) {
    if (m_bColourChosen) return;
    std::optional<bool> fullRange;
    if (format.y4m)
        if (const auto range = format.header.Extension("XCOLORRANGE")) {
            if (*range == "FULL") fullRange = true;
            if (*range == "LIMITED") fullRange = false;
        }
    if (!fullRange) {
        m_seq.m_colour = ColourChoice::Builtin;
        return;
    }
    const bool hd = width >= 1280 || height > 576;
    m_seq.m_colour =
        WithRange(hd ? ColourChoice::Bt709Limited : ColourChoice::Bt601Limited, *fullRange);
}
