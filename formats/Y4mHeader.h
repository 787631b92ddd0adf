// The YUV4MPEG2 (Y4M) stream: a header line "YUV4MPEG2 W.. H.. ..." and before every frame a
// line "FRAME" with optional parameters. The reader takes the stream header and the first frame
// line from bytes at the start of a file; nothing here reads a file itself, so the viewer, the
// tests and command-line tools share it on whatever they read with.
#pragma once

#include "formats/PixelLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct Y4mHeader {
    int32_t width = 0, height = 0;
    int32_t rateNumerator = 0, rateDenominator = 0; // F; 0:0 when absent
    PixelLayout layout = kYuv420p;                  // from C; 4:2:0 when absent
    std::string colourSpace; // the C tag as written ("420jpeg"); empty if absent
    char interlacing = '?';  // I: p, t, b, m or ?; not used for display
    int32_t aspectNumerator = 0, aspectDenominator = 0; // A; 0:0 when absent or unknown
    // Every X tag in order, split at its first '=': {"XCOLORRANGE", "LIMITED"}, {"XYSCSS", "420"}.
    std::vector<std::pair<std::string, std::string>> extensions;
    int32_t headerBytes = 0;      // the stream header with its newline
    int32_t frameHeaderBytes = 0; // the first FRAME line with its newline
    int32_t frameBytes = 0;       // the frame's samples after its FRAME line

    double FramesPerSecond() const {
        return rateDenominator > 0 ? double(rateNumerator) / rateDenominator : 0.0;
    }
    // The value of X tag `name` ("XCOLORRANGE"), or empty.
    std::optional<std::string> Extension(std::string_view name) const;
    // Bytes from one frame's FRAME line to the next one's.
    int64_t RecordBytes() const { return int64_t(frameHeaderBytes) + frameBytes; }
};

// A stream header longer than this (without its newline) is refused.
inline constexpr size_t kY4mMaxHeaderBytes = 4096;
// Bytes to read from the start of a file for ParseY4mHeader: the longest stream header and a
// FRAME line of the same length.
inline constexpr size_t kY4mProbeBytes = 2 * kY4mMaxHeaderBytes + 2;

// Whether `start` begins like a Y4M stream.
bool LooksLikeY4m(std::span<const uint8_t> start);

// The header of the stream that `start` (the first bytes of the file, up to kY4mProbeBytes) begins
// with. Empty when it cannot be understood; `error` then names the field in words for the user,
// without the file's name or a full stop: "unknown colour space 'C411'". A stream that ends after
// its header (no frame yet) is accepted, with frameHeaderBytes 6.
std::optional<Y4mHeader> ParseY4mHeader(std::span<const uint8_t> start, std::string* error);

// Whether `line` (frameHeaderBytes bytes) is a FRAME line: "FRAME", then parameters or nothing,
// then its newline last.
bool IsY4mFrameLine(std::span<const uint8_t> line);
