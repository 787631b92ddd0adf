// How the frames of a sequence file lie around their samples. A raw file holds its frames back to
// back from byte 0; a Y4M stream has its header before frame 1 and a FRAME line before every
// frame, and ends before the first record without one. The viewer and the comparison both cut
// files into frames this way; nothing here reads a file itself.
#pragma once

#include "formats/Y4mHeader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

struct StreamFraming {
    uint64_t start = 0;            // bytes before frame 1
    uint32_t frameHeaderBytes = 0; // bytes before each frame's samples ("FRAME\n")
    uint64_t frames = UINT64_MAX;  // records that hold a frame

    bool Raw() const { return start == 0 && frameHeaderBytes == 0 && frames == UINT64_MAX; }
    bool operator==(const StreamFraming&) const = default;
    // Bytes from one frame's record to the next one's, for frames of `frameBytes` sample bytes.
    uint64_t RecordBytes(uint64_t frameBytes) const { return frameHeaderBytes + frameBytes; }
    // The file offset of the record of frame `index` (from 0).
    uint64_t RecordOffset(uint64_t index, uint64_t frameBytes) const {
        return start + index * RecordBytes(frameBytes);
    }
    // The whole frames a file of `length` bytes holds.
    uint64_t FramesIn(uint64_t length, uint64_t frameBytes) const;
};

// Reads up to `count` bytes at file offset `offset` into `to`; returns how many were read, fewer
// only at the end of the file.
using ReadAtFunction = std::function<size_t(uint64_t offset, uint8_t* to, size_t count)>;

// Whether a file is read as a Y4M stream: its name ends in ".y4m", in any case. Raw files are
// known by their names alone, so that opening one reads nothing but its frames.
bool IsY4mFileName(std::string_view name);

// The framing of a stream with `header` in a file of `length` bytes: every record up to the first
// one without its FRAME line. Records are looked at from the last, so a stream cut or broken
// mid-file is found by halving rather than by reading every line.
StreamFraming Y4mStreamFraming(const Y4mHeader& header, uint64_t length,
                               const ReadAtFunction& readAt);
