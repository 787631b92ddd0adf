// The Y4M stream header: what FFmpeg writes, every chroma tag, and headers that must be refused
// with a message naming the field.
#include "formats/Y4mHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The span borrows the text without copying it. A temporary string passed here lives only to the
// end of the full expression, which covers the parse call but nothing after it.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Y4mHeader, ReadsWhatFfmpegWrites) {
    const std::string text = "YUV4MPEG2 W33 H17 F30000:1001 Ip A1:1 C420jpeg XYSCSS=420JPEG "
                             "XCOLORRANGE=LIMITED\nFRAME\n";
    std::string error;
    const auto h = ParseY4mHeader(Bytes(text), &error);
    // A failed ASSERT leaves the test, so the checks below never dereference an empty result.
    ASSERT_TRUE(h) << error;
    EXPECT_EQ(h->width, 33);
    EXPECT_EQ(h->height, 17);
    EXPECT_NEAR(h->FramesPerSecond(), 29.97, 0.001);
    EXPECT_EQ(h->layout, kYuv420p);
    EXPECT_EQ(h->colourSpace, "420jpeg");
    EXPECT_EQ(h->interlacing, 'p');
    EXPECT_EQ(h->aspectNumerator, 1);
    EXPECT_EQ(h->Extension("XCOLORRANGE"), "LIMITED");
    EXPECT_EQ(h->Extension("XYSCSS"), "420JPEG");
    EXPECT_FALSE(h->Extension("XOTHER"));
    // The header's length counts its own newline but not the six bytes of the FRAME line after it.
    EXPECT_EQ(h->headerBytes, int32_t(text.size()) - 6);
    EXPECT_EQ(h->frameHeaderBytes, 6);
    // Odd sizes round up in the chroma planes: 33x17 gives 561 luma bytes and two planes of 17x9,
    // 153 bytes each, 867 in all. Rounding down would give 16x8 planes and misplace every later
    // frame.
    EXPECT_EQ(h->frameBytes, 33 * 17 + 2 * 17 * 9);
    EXPECT_EQ(h->RecordBytes(), 6 + h->frameBytes);
}

TEST(Y4mHeader, EveryColourSpaceTag) {
    // Each tag carries its leading space, so the empty entry yields a header with no C field at
    // all, which must read as 8-bit 4:2:0.
    const std::pair<const char*, const char*> tags[] = {
        {"", "yuv420p"},
        {" C420jpeg", "yuv420p"},
        {" C420paldv", "yuv420p"},
        {" C420mpeg2", "yuv420p"},
        {" C420", "yuv420p"},
        {" C422", "yuv422p"},
        {" C444", "yuv444p"},
        {" Cmono", "gray"},
        {" C420p10", "yuv420p10le"},
        {" C422p10", "yuv422p10le"},
        {" C444p10", "yuv444p10le"},
        {" C420p12", "yuv420p12le"},
        {" C422p12", "yuv422p12le"},
        {" C420p16", "yuv420p16le"},
        {" Cmono10", "gray10le"},
        {" Cmono16", "gray16le"},
    };
    for (const auto& [tag, layout] : tags) {
        SCOPED_TRACE(tag);
        std::string error;
        const auto h =
            ParseY4mHeader(Bytes(std::string("YUV4MPEG2 W4 H2") + tag + "\nFRAME\n"), &error);
        ASSERT_TRUE(h) << error;
        EXPECT_EQ(NameOfLayout(h->layout), layout);
    }
}

// A FRAME line with parameters, interlacing and aspect tags: accepted; the frame line's length
// is its own.
TEST(Y4mHeader, FrameLinesWithParameters) {
    std::string error;
    const auto h =
        ParseY4mHeader(Bytes("YUV4MPEG2 W2 H2 It A10:11 F25:1\nFRAME Ib XA=1\n"), &error);
    ASSERT_TRUE(h) << error;
    // FRAME, two spaces, Ib, XA=1 and the newline: 5 + 2 + 2 + 4 + 1 = 14.
    EXPECT_EQ(h->frameHeaderBytes, 14);
    EXPECT_EQ(h->interlacing, 't');
    EXPECT_TRUE(IsY4mFrameLine(Bytes("FRAME\n")));
    EXPECT_TRUE(IsY4mFrameLine(Bytes("FRAME Ib XA=1\n")));
    EXPECT_FALSE(IsY4mFrameLine(Bytes("FRAMEX\n")));
    EXPECT_FALSE(IsY4mFrameLine(Bytes("FRAME \nx")));
    // The newline sits where a bare FRAME line has it, so its position alone must not be enough.
    EXPECT_FALSE(IsY4mFrameLine(Bytes("\x01\x02\x03\x04\x05\n")));
    // A stream that ends after its header.
    EXPECT_TRUE(ParseY4mHeader(Bytes("YUV4MPEG2 W2 H2\n"), &error));
}

TEST(Y4mHeader, BadHeadersNameTheField) {
    // Text without a newline is reported as cut short while brief, but as too long with 5000
    // filler bytes. The 32768x32768 case passes the width and height checks; its three 16-bit
    // planes need 6 * 2^30 bytes, beyond a signed 32-bit count.
    const std::pair<std::string, const char*> cases[] = {
        {"YUV4MPEG2 W352 H288 C411\nFRAME\n", "unknown colour space 'C411'"},
        {"YUV4MPEG2 W352 H288 C420\nFRAME", "no FRAME header after the stream header"},
        {"YUV4MPEG2 W352 H2", "header cut short"},
        {"YUV4MP", "header cut short"},
        {"YUV4MPEG2 W352 H288 " + std::string(5000, 'X') + "\n",
         "header too long (no end of line)"},
        {"YUV4MPEG2 W0 H288\nFRAME\n", "bad width 'W0'"},
        {"YUV4MPEG2 W-4 H288\nFRAME\n", "bad width 'W-4'"},
        {"YUV4MPEG2 W352 H99999999\nFRAME\n", "bad height 'H99999999'"},
        {"YUV4MPEG2 W352 Hx\nFRAME\n", "bad height 'Hx'"},
        {"YUV4MPEG2 H288\nFRAME\n", "no width (W)"},
        {"YUV4MPEG2 W352\nFRAME\n", "no height (H)"},
        {"YUV4MPEG2 W352 H288 F25:0\nFRAME\n", "bad frame rate 'F25:0'"},
        {"YUV4MPEG2 W352 H288 Iz\nFRAME\n", "unknown interlacing 'Iz'"},
        {"YUV4MPEG2 W352 H288 Q5\nFRAME\n", "unknown header field 'Q5'"},
        {"YUV4MPEG2 W32768 H32768 C444p16\nFRAME\n", "frame size too large"},
        {"RIFF....", "not a YUV4MPEG2 stream"},
        {"YUV4MPEG2 W352 H288\nFRAMF\n", "no FRAME header after the stream header"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        // A fresh string for each case keeps an earlier message from satisfying the comparison.
        std::string error;
        EXPECT_FALSE(ParseY4mHeader(Bytes(text), &error));
        EXPECT_EQ(error, message);
    }
}

} // namespace
