/*
 * Works out how many whole frames a sequence file holds, from its length and, for Y4M, from the
 * FRAME lines. The file is read through readAt alone, one FRAME line at a time. Record offsets are
 * multiples of one record size, so each FRAME line must be as long as the first.
 */
#include "formats/Y4mStream.h"

#include <algorithm>
#include <vector>

uint64_t StreamFraming::FramesIn(uint64_t length, uint64_t frameBytes) const {
    const uint64_t record = RecordBytes(frameBytes);
    if (length <= start || record == 0) return 0;
    // The division drops a part record at the end; for a raw file frames is UINT64_MAX and sets no
    // limit.
    return std::min(frames, (length - start) / record);
}

bool IsY4mFileName(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    constexpr std::string_view kExtension = ".y4m";
    for (size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != kExtension[i]) return false;
    }
    return true;
}

StreamFraming Y4mStreamFraming(const Y4mHeader& header, uint64_t length,
                               const ReadAtFunction& readAt) {
    StreamFraming framing;
    framing.start = uint64_t(header.headerBytes);
    framing.frameHeaderBytes = uint32_t(header.frameHeaderBytes);
    const uint64_t record = uint64_t(header.RecordBytes());
    framing.frames = 0;
    if (length <= framing.start || record == 0) return framing;
    const uint64_t records = (length - framing.start) / record;
    std::vector<uint8_t> line(framing.frameHeaderBytes);
    const auto marked = [&](uint64_t k) {
        const size_t n = readAt(framing.start + k * record, line.data(), line.size());
        return n == line.size() && IsY4mFrameLine(line);
    };
    // An intact stream is settled by this single read.
    if (records == 0 || marked(records - 1)) {
        framing.frames = records;
        return framing;
    }
    // Halving relies on no marked record following an unmarked one. With 8 records of which the
    // first 5 are marked, it tests 3, 5 and 4 and ends with good = 5.
    uint64_t good = 0, bad = records - 1; // record `good` - 1 is marked, record `bad` is not
    while (good < bad) {
        const uint64_t mid = good + (bad - good) / 2;
        if (marked(mid))
            good = mid + 1;
        else
            bad = mid;
    }
    framing.frames = good;
    return framing;
}
