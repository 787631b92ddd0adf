// How a Y4M stream is cut into frames: the records that hold a frame, up to the first without its
// FRAME line, and which names are read as streams.
#include "formats/Y4mStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A stream of `frames` 2x2 4:2:0 frames (6 bytes each), the FRAME lines named broken left out.
const std::string kHeader = "YUV4MPEG2 W2 H2 F25:1 C420jpeg\n";

std::string Stream(int frames, std::initializer_list<int> broken = {}) {
    std::string text = kHeader;
    for (int f = 0; f < frames; ++f) {
        const bool bad = std::find(broken.begin(), broken.end(), f) != broken.end();
        text += bad ? "FRAMX\n" : "FRAME\n";
        text += std::string(6, char('a' + f));
    }
    return text;
}

StreamFraming FramingOf(const std::string& text) {
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const auto header =
        ParseY4mHeader(bytes.first(std::min(bytes.size(), kY4mProbeBytes)), nullptr);
    EXPECT_TRUE(header);
    return Y4mStreamFraming(*header, text.size(), [&](uint64_t at, uint8_t* to, size_t n) {
        if (at >= text.size()) return size_t{0};
        n = std::min<size_t>(n, text.size() - at);
        std::memcpy(to, text.data() + at, n);
        return n;
    });
}

TEST(Y4mStream, CountsTheRecordsUpToTheFirstWithoutItsLine) {
    struct Case {
        std::string text;
        uint64_t frames;
    };
    const Case cases[] = {
        {Stream(5), 5},
        {Stream(5) + "FRA", 5},       // a record cut short does not count
        {Stream(5, {3, 4}), 3},       // the last ones lost their lines
        {Stream(5, {1, 2, 3, 4}), 1}, // the first alone has one
        {Stream(1), 1},
        {kHeader + "FRAME\n", 0}, // the header and a line, no samples
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const StreamFraming framing = FramingOf(c.text);
        EXPECT_EQ(framing.frames, c.frames);
        EXPECT_EQ(framing.start, 31u);
        EXPECT_EQ(framing.frameHeaderBytes, 6u);
        EXPECT_EQ(framing.RecordOffset(2, 6), 31u + 2 * 12);
        EXPECT_EQ(framing.FramesIn(c.text.size(), 6), std::min<uint64_t>(c.frames, 5));
        EXPECT_FALSE(framing.Raw());
    }
    EXPECT_TRUE(StreamFraming{}.Raw());
    EXPECT_EQ(StreamFraming{}.FramesIn(25, 6), 4u);
}

TEST(Y4mStream, NamesReadAsStreams) {
    for (const char* name : {"clip.y4m", "CLIP.Y4M", "/a/b.Y4m", ".y4m"})
        EXPECT_TRUE(IsY4mFileName(name)) << name;
    for (const char* name : {"clip.yuv", "clip.y4m.yuv", "y4m", "clip_y4m", ""})
        EXPECT_FALSE(IsY4mFileName(name)) << name;
}

} // namespace
