// Sizes, rates and layouts in the names real clips carry, and names that must not be read as any.
#include "formats/SizeFromName.h"

#include <gtest/gtest.h>

namespace {

// A row states all three guesses, so whatever a name does not carry is asserted to be absent, not
// skipped.
struct NameCase {
    const char* name;
    int32_t width, height; // 0: no size
    double rate;           // 0: no rate
    const char* layout;    // null: no layout
};

// Some rows differ by one detail that decides the result. A bare 30 is no rate, but 60fps, 60hz
// and the 50 of 1080p50 are. 1080p is a size; 1080 alone and 1080i are not. A depth without a
// subsampling is taken as 4:2:0, a subsampling without a depth as 8-bit, and the two together give
// yuv422p10le. Zero and oversized dimensions count as no size.
const NameCase kNames[] = {
    {"foreman_352x288.yuv", 352, 288, 0, nullptr},
    {"park_joy_1080p50.yuv", 1920, 1080, 50, nullptr},
    {"crowd_run_2160p50.y4m", 3840, 2160, 50, nullptr},
    {"BQTerrace_1920x1080_60fps.yuv", 1920, 1080, 60, nullptr},
    {"RaceHorses_416x240_30.yuv", 416, 240, 0, nullptr},
    {"clip-352x288.i420", 352, 288, 0, "yuv420p"},
    {"CLIP_1280X720_29.97FPS.YUV", 1280, 720, 29.97, nullptr},
    {"news_qcif.yuv", 176, 144, 0, nullptr},
    {"akiyo_cif.yuv", 352, 288, 0, nullptr},
    {"city_4cif_60hz.yuv", 704, 576, 60, nullptr},
    {"tennis_sif.yuv", 352, 240, 0, nullptr},
    {"old_576p25.yuv", 720, 576, 25, nullptr},
    {"ntsc_480p.yuv", 720, 480, 0, nullptr},
    {"talk_720p_59.94fps.yuv", 1280, 720, 59.94, nullptr},
    {"decoded_1920x1080_nv12.yuv", 1920, 1080, 0, "nv12"},
    {"hw_out_3840x2160.p010", 3840, 2160, 0, "p010le"},
    {"main10_1920x1080_10bit.yuv", 1920, 1080, 0, "yuv420p10le"},
    {"broadcast_1920x1080_422.yuv", 1920, 1080, 0, "yuv422p"},
    {"master_1920x1080_422_10bit.yuv", 1920, 1080, 0, "yuv422p10le"},
    {"av1_1920x1080_yuv420p10le.yuv", 1920, 1080, 0, "yuv420p10le"},
    {"cam_640x480.yuyv", 640, 480, 0, "yuyv422"},
    {"cam_640x480_YUY2.yuv", 640, 480, 0, "yuyv422"},
    {"capture_720x576_uyvy422.raw", 720, 576, 0, "uyvy422"},
    {"clip_176x144_nv12.yuv", 176, 144, 0, "nv12"},
    {"/home/me/videos/1280x720/clip_352x288.yuv", 352, 288, 0, nullptr},
    {"scaled_640x360_from_1920x1080.yuv", 1920, 1080, 0, nullptr},
    {"depth_444_12bit.yuv", 0, 0, 0, "yuv444p12le"},
    {"x264_crf23.yuv", 0, 0, 0, nullptr},
    {"v2.1080.yuv", 0, 0, 0, nullptr},
    {"test_3x.yuv", 0, 0, 0, nullptr},
    {"x264.yuv", 0, 0, 0, nullptr},
    {"cifar_00x12.yuv", 0, 0, 0, nullptr},
    {"1080.yuv", 0, 0, 0, nullptr},
    {"720p_and_1080i.yuv", 1280, 720, 0, nullptr},
    {"0x0.yuv", 0, 0, 0, nullptr},
    {"99999x99999.yuv", 0, 0, 0, nullptr},
    {"", 0, 0, 0, nullptr},
};

TEST(SizeFromName, RealWorldNames) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        const NameGuess g = GuessFromFileName(c.name);
        if (c.width) {
            ASSERT_TRUE(g.size);
            EXPECT_EQ(g.size->width, c.width);
            EXPECT_EQ(g.size->height, c.height);
        } else {
            EXPECT_FALSE(g.size);
        }
        // Checked without a branch, because a missing rate is itself reported as 0.
        EXPECT_DOUBLE_EQ(g.framesPerSecond, c.rate);
        if (c.layout) {
            ASSERT_TRUE(g.layout);
            // Comparing by name shows that aliases such as i420, YUY2 and yuyv end in the layout's
            // one canonical name.
            EXPECT_EQ(NameOfLayout(*g.layout), c.layout);
        } else {
            EXPECT_FALSE(g.layout);
        }
    }
}

TEST(SizeFromName, TwoSizesTakeTheLastAndSaySo) {
    const NameGuess g = GuessFromFileName("scaled_640x360_from_1920x1080.yuv");
    ASSERT_TRUE(g.otherSize);
    EXPECT_EQ(g.otherSize->width, 640);
    // The flags allow the size, the rate and the format in that order, but a part the name lacks
    // is still left out: all three are set here and only the size is reported.
    EXPECT_EQ(DescribeNameGuess(g, true, true, true),
              "Size 1920x1080 from the file name (it also names 640x360; the last size is used)");
    // The same size named twice is no conflict, so there is no other size to mention.
    EXPECT_FALSE(GuessFromFileName("a_352x288_b_352x288.yuv").otherSize);
}

TEST(SizeFromName, TheMessageSaysWhatWasTaken) {
    const NameGuess g = GuessFromFileName("park_joy_1080p50_nv12.yuv");
    EXPECT_EQ(DescribeNameGuess(g, true, true, false),
              "Size 1920x1080 and 50 fps from the file name");
    // Parts are joined by commas with "and" before the last, and only a part that opens the
    // sentence is capitalised: "format" here, "Format" when it stands alone.
    EXPECT_EQ(DescribeNameGuess(g, true, true, true),
              "Size 1920x1080, 50 fps and format nv12 from the file name");
    EXPECT_EQ(DescribeNameGuess(g, false, true, false), "50 fps from the file name");
    EXPECT_EQ(DescribeNameGuess(g, false, false, true), "Format nv12 from the file name");
    // With nothing taken the message is empty, without the "from the file name" ending.
    EXPECT_EQ(DescribeNameGuess(g, false, false, false), "");
    // A name without an extension: the dot in 29.97 must be read as part of the rate, not as the
    // start of an extension.
    EXPECT_EQ(DescribeNameGuess(GuessFromFileName("a_29.97fps"), false, true, false),
              "29.97 fps from the file name");
    // Rates keep three decimals where they need them and drop a fraction of zero.
    EXPECT_EQ(FormatRate(23.976), "23.976");
    EXPECT_EQ(FormatRate(25.0), "25");
}

} // namespace
