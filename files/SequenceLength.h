// How the frame size in force cuts a sequence file into frames, and the messages that tell the
// user when it does not cut evenly: a file with no whole frame, bytes left over after the last
// whole frame, and which of two files of different lengths ends first.
#pragma once

#include <cstdint>
#include <string>

class CVidSeq;

struct FileFrames {
    uint64_t length = 0;        // bytes
    uint64_t wholeFrames = 0;   // a trailing partial frame never counts
    uint64_t leftOverBytes = 0; // after the last whole frame
};

// A file of `length` bytes cut into frames of `frameBytes` (at least 1).
FileFrames CountFrames(uint64_t length, int32_t frameBytes);

// The frame size and layout in force, as FFmpeg names layouts: "1920x1080 yuv420p".
std::string FrameFormatText(const CVidSeq& seq);

// "clip.yuv holds no whole frame of 1920x1080 yuv420p (1000 bytes)"
std::string NoWholeFrameNotice(const std::string& name, const std::string& format, uint64_t length);
// "clip.yuv: 1000 bytes left over after 10 whole frames of 1920x1080 yuv420p"
std::string LeftOverNotice(const std::string& name, const std::string& format,
                           const FileFrames& frames);
// The notice a file cut as `frames` calls for at the size in force: one of the two above, or
// empty when the file holds whole frames only.
std::string CuttingNotice(const std::string& name, const std::string& format,
                          const FileFrames& frames);
// "right.yuv ends first, after 300 frames (left.yuv holds 500)"
std::string EndsFirstNotice(const std::string& shorterName, uint64_t shorterFrames,
                            const std::string& longerName, uint64_t longerFrames);
