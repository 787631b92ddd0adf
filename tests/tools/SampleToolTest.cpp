/*
 * Runs the ostrand-sample program as a child process and checks the raw clip it writes: the exact
 * file size, and that successive frames differ visibly in brightness. Other tests cover sizes down
 * to one pixel, arguments that must be refused and an output that cannot be opened. Status 0 means
 * success, 2 wrong arguments and 1 a failure to write.
 */
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Runs ostrand-sample with `args`, capturing what it prints.
ToolRun RunSample(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> words{OSTRAND_SAMPLE_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return RunTool(dir, words);
}

struct ClipCase {
    std::vector<std::string> format; // {} or {"--444"}
    int width, height, frames;
    size_t frameBytes;
};

// Frames of the size the viewer expects, each clearly different from the one before.
TEST(SampleTool, WritesFramesThatDiffer) {
    // Odd sizes round the halved chroma up: 175x145 has 25375 Y samples and two planes of 88x73,
    // 38223 bytes in all. With --444 all three planes are full size: 33 * 17 * 3 = 1683.
    const ClipCase cases[] = {
        {{}, 352, 288, 4, 152064},
        {{"--444"}, 176, 144, 3, 76032},
        {{}, 175, 145, 3, 38223},
        {{"--444"}, 33, 17, 5, 1683},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.frames);
        TempDir dir;
        const std::string clip = dir.File("clip.yuv");
        std::vector<std::string> args = c.format;
        for (int v : {c.width, c.height, c.frames})
            args.push_back(std::to_string(v));
        args.push_back(clip);
        const ToolRun run = RunSample(dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = SlurpFile(clip);
        // This must stop the test on failure, because the pointers below rely on the file holding
        // every frame.
        ASSERT_EQ(bytes.size(), c.frameBytes * size_t(c.frames));
        // Y comes first in a frame in both layouts, so the comparison covers its first width *
        // height bytes.
        const size_t luma = size_t(c.width) * size_t(c.height);
        for (int i = 1; i < c.frames; ++i) {
            const char* previous = bytes.data() + (i - 1) * c.frameBytes;
            const char* frame = bytes.data() + i * c.frameBytes;
            size_t changed = 0;
            for (size_t j = 0; j < luma; ++j)
                changed += previous[j] != frame[j];
            // More than a twentieth of the Y samples must change: for 33x17 that is 561 / 20 = 28,
            // so at least 29.
            EXPECT_GT(changed, luma / 20) << "frame " << i + 1 << " hardly differs";
        }
    }
}

TEST(SampleTool, TinySizesWork) {
    for (const auto& [w, h] :
         {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 5}, std::pair{3, 3}}) {
        TempDir dir;
        const ToolRun run =
            RunSample(dir, {std::to_string(w), std::to_string(h), "2", dir.File("c")});
        EXPECT_EQ(run.exitCode, 0) << w << "x" << h << ": " << run.err;
        // Chroma planes of ceil(W/2) x ceil(H/2) samples.
        const int chroma = (w + 1) / 2 * ((h + 1) / 2);
        // For 3x3 a frame has 9 Y samples and two chroma planes of 2x2, 17 bytes, so the two
        // frames take 34.
        EXPECT_EQ(std::filesystem::file_size(dir.File("c")), size_t(2 * (w * h + 2 * chroma)));
    }
}

// Wrong arguments print the usage, exit with 2 and create no file.
TEST(SampleTool, RefusesBadArguments) {
    // "176x" and "2.5" check that a number must be used up to its last character. 2147483647 is
    // the largest 32-bit int, where adding 1 to round up would overflow, and 2147483648 no longer
    // fits.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"176", "144", "3"},
        {"176", "144", "3", "OUT", "extra"},
        {"0", "144", "3", "OUT"},
        {"176", "-1", "3", "OUT"},
        {"176", "144", "0", "OUT"},
        {"abc", "144", "3", "OUT"},
        {"176x", "144", "3", "OUT"},
        {"176", "144", "2.5", "OUT"},
        {"100000", "100000", "1", "OUT"},
        {"2147483647", "1", "1", "OUT"},
        {"2147483648", "1", "1", "OUT"},
        {"--422", "176", "144", "3", "OUT"},
    };
    // A copy of each case, because the OUT entries are replaced in place.
    for (std::vector<std::string> args : cases) {
        TempDir dir;
        std::string words;
        for (std::string& a : args) {
            // The path lies in this round's fresh folder, so a clip found there afterwards can
            // only come from this run.
            if (a == "OUT") a = dir.File("clip.yuv");
            words += "[" + a + "]";
        }
        SCOPED_TRACE(words);
        const ToolRun run = RunSample(dir, args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Usage: ostrand-sample"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("clip.yuv")));
    }
}

TEST(SampleTool, HelpAndUnwritableOutput) {
    TempDir dir;
    const ToolRun help = RunSample(dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: ostrand-sample"), std::string::npos);

    // The parent folder does not exist. The arguments themselves are in order, hence status 1 and
    // a message naming the path instead of the 2 for wrong usage.
    const std::string path = dir.File("no-such-folder/clip.yuv");
    const ToolRun run = RunSample(dir, {"176", "144", "1", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
}

} // namespace
