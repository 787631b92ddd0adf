/*
 * Divides a file's length by the frame size and words the outcome for the user. CuttingNotice
 * reads the counts CountFrames made and picks NoWholeFrameNotice, LeftOverNotice or no message.
 * EndsFirstNotice works from two frame counts instead.
 */
#include "files/SequenceLength.h"

#include "engine/VidSeq.h"
#include "formats/PixelLayout.h"

FileFrames CountFrames(uint64_t length, int32_t frameBytes) {
    FileFrames frames;
    frames.length = length;
    // Guards the division: zero cannot divide, and a negative size would become huge once
    // unsigned. The whole length then counts as left over.
    if (frameBytes < 1) {
        frames.leftOverBytes = length;
        return frames;
    }
    const auto bytes = static_cast<uint64_t>(frameBytes);
    // 2500 bytes in frames of 1000 give 2 whole frames and 500 bytes left over.
    frames.wholeFrames = length / bytes;
    frames.leftOverBytes = length % bytes;
    return frames;
}

std::string FrameFormatText(const CVidSeq& seq) {
    // The layout the frames in force are cut by, as the Format menu names it.
    std::string layout = NameOfLayout(seq.GeometryLayout());
    if (layout.empty()) layout = "?";
    return std::to_string(seq.m_nWidth) + "x" + std::to_string(seq.m_nHeight) + " " + layout;
}

std::string NoWholeFrameNotice(const std::string& name, const std::string& format,
                               uint64_t length) {
    return name + " holds no whole frame of " + format + " (" + std::to_string(length) +
           (length == 1 ? " byte)" : " bytes)");
}

std::string LeftOverNotice(const std::string& name, const std::string& format,
                           const FileFrames& frames) {
    return name + ": " + std::to_string(frames.leftOverBytes) +
           (frames.leftOverBytes == 1 ? " byte" : " bytes") + " left over after " +
           std::to_string(frames.wholeFrames) +
           (frames.wholeFrames == 1 ? " whole frame of " : " whole frames of ") + format;
}

std::string CuttingNotice(const std::string& name, const std::string& format,
                          const FileFrames& frames) {
    // Tested first because a file shorter than one frame has left-over bytes too; an empty file
    // also ends here, reported as 0 bytes.
    if (frames.wholeFrames == 0) return NoWholeFrameNotice(name, format, frames.length);
    if (frames.leftOverBytes > 0) return LeftOverNotice(name, format, frames);
    return {};
}

std::string EndsFirstNotice(const std::string& shorterName, uint64_t shorterFrames,
                            const std::string& longerName, uint64_t longerFrames) {
    // The counts are not compared here, so the caller must pass the shorter file first.
    return shorterName + " ends first, after " + std::to_string(shorterFrames) +
           (shorterFrames == 1 ? " frame (" : " frames (") + longerName + " holds " +
           std::to_string(longerFrames) + ")";
}
