#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace {

ToolRun Compare(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> words{OSTRAND_COMPARE_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return RunTool(dir, words);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');)
        fields.push_back(f);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

// FFmpeg writes a clip of `frames` frames of its test pattern, and a copy with added noise.
void MakeClips(const TempDir& dir, const std::string& format, const std::string& size, int frames,
               const std::string& a, const std::string& b) {
    const std::string ff = "ffmpeg -v error -nostdin -y ";
    const std::string raw = " -f rawvideo -pix_fmt " + format + " -s " + size + " ";
    ASSERT_EQ(std::system((ff + "-f lavfi -i testsrc2=size=" + size + ":rate=25 -frames:v " +
                           std::to_string(frames) + raw + "'" + a + "'")
                              .c_str()),
              0);
    ASSERT_EQ(
        std::system(
            (ff + raw + "-i '" + a + "' -vf noise=alls=12:allf=t" + raw + "'" + b + "'").c_str()),
        0);
    (void)dir;
}

// FFmpeg's psnr filter on the pair: per frame, its psnr_y, psnr_u and psnr_v.
std::vector<std::map<std::string, double>> FfmpegPsnr(const TempDir& dir, const std::string& format,
                                                      const std::string& size, const std::string& a,
                                                      const std::string& b) {
    const std::string stats = dir.File("psnr.log");
    const std::string raw = " -f rawvideo -pix_fmt " + format + " -s " + size + " ";
    const std::string command = "ffmpeg -v error -nostdin" + raw + "-i '" + a + "'" + raw + "-i '" +
                                b + "' -lavfi psnr=stats_file='" + stats + "' -f null -";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::map<std::string, double>> frames;
    for (const std::string& line : Lines(SlurpFile(stats))) {
        std::map<std::string, double> values;
        std::istringstream in(line);
        for (std::string word; in >> word;) {
            const size_t colon = word.find(':');
            if (colon != std::string::npos)
                values[word.substr(0, colon)] = std::strtod(word.c_str() + colon + 1, nullptr);
        }
        frames.push_back(values);
    }
    return frames;
}

struct FfmpegCase {
    const char* format;
    const char* size;
    const char* width;
    const char* height;
};

// FFmpeg prints two decimals: agreeing within 0.01 dB leaves room for its rounding.
TEST(CompareTool, AgreesWithFfmpegsPsnr) {
    const FfmpegCase cases[] = {
        {"yuv420p", "176x144", "176", "144"},
        {"yuv420p10le", "176x144", "176", "144"},
        {"yuv444p", "75x45", "75", "45"},
        {"yuv420p", "75x45", "75", "45"},
    };
    for (const FfmpegCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.size);
        TempDir dir;
        const std::string a = dir.File("a.yuv"), b = dir.File("b.yuv");
        MakeClips(dir, c.format, c.size, 4, a, b);
        const auto reference = FfmpegPsnr(dir, c.format, c.size, a, b);
        ASSERT_EQ(reference.size(), 4u);
        const ToolRun run =
            Compare(dir, {std::string("--format=") + c.format, "--csv", c.width, c.height, a, b});
        ASSERT_EQ(run.exitCode, 1) << run.err;
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 5u) << run.out;
        EXPECT_EQ(lines[0], "frame,identical,psnr_y,psnr_u,psnr_v,psnr_avg,max_abs_diff,"
                            "first_plane,first_x,first_y");
        for (size_t f = 0; f < 4; ++f) {
            const auto fields = Fields(lines[f + 1]);
            ASSERT_EQ(fields.size(), 10u) << lines[f + 1];
            EXPECT_EQ(fields[0], std::to_string(f + 1));
            EXPECT_NEAR(std::stod(fields[2]), reference[f].at("psnr_y"), 0.01);
            EXPECT_NEAR(std::stod(fields[3]), reference[f].at("psnr_u"), 0.01);
            EXPECT_NEAR(std::stod(fields[4]), reference[f].at("psnr_v"), 0.01);
        }
    }
}

struct PairFixture {
    TempDir dir;
    std::string a, b;
    // Frames of 4x2 yuv420p (12 bytes); `b` differs from `a` at the bytes listed.
    PairFixture(int framesA, int framesB, std::vector<size_t> changes = {}) {
        std::vector<uint8_t> bytesA(size_t(framesA) * 12), bytesB(size_t(framesB) * 12);
        for (size_t i = 0; i < bytesA.size(); ++i)
            bytesA[i] = static_cast<uint8_t>(100 + i % 50);
        for (size_t i = 0; i < bytesB.size(); ++i)
            bytesB[i] = static_cast<uint8_t>(100 + i % 50);
        for (size_t at : changes)
            bytesB[at] = static_cast<uint8_t>(bytesB[at] + 10);
        a = dir.Write("a.yuv", bytesA);
        b = dir.Write("b.yuv", bytesB);
    }
};

TEST(CompareTool, IdenticalPairs) {
    PairFixture pair(3, 3);
    const ToolRun run = Compare(pair.dir, {"4", "2", pair.a, pair.b});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "frame 1: identical\nframe 2: identical\nframe 3: identical\n"
                       "frames compared: 3\nframes differing: 0\nfirst difference: none\n"
                       "average PSNR: identical\n");
    EXPECT_EQ(run.err, "");
}

TEST(CompareTool, DifferingPairs) {
    // Frame 2: U sample (1,0) is byte 12 + 8 + 1; frame 3: Y sample (3,1) is byte 24 + 7.
    PairFixture pair(3, 3, {21, 31});
    const ToolRun run = Compare(pair.dir, {"4", "2", pair.a, pair.b});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], "frame 1: identical");
    // One U sample of two off by 10: 10 log10(255^2 * 2 / 100) = 31.14 dB; Y: 8 samples.
    EXPECT_EQ(lines[1], "frame 2: Y identical U 31.14 V identical dB (31.14), largest difference "
                        "10, first at U 1,0");
    EXPECT_EQ(lines[2], "frame 3: Y 37.16 U identical V identical dB (37.16), largest difference "
                        "10, first at Y 3,1");
    EXPECT_EQ(lines[4], "frames differing: 2");
    EXPECT_EQ(lines[5], "first difference: frame 2, U 1,0");

    const ToolRun first = Compare(pair.dir, {"--first", "4", "2", pair.a, pair.b});
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_EQ(Lines(first.out).size(), 6u) << first.out;
    EXPECT_NE(first.out.find("frames compared: 2\n"), std::string::npos);

    const ToolRun json = Compare(pair.dir, {"--json", "4", "2", pair.a, pair.b});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("\"frames_compared\":3,\"frames_differing\":2,"
                            "\"first_difference\":{\"frame\":2,\"plane\":\"U\",\"x\":1,\"y\":0}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"frame\":1,\"identical\":true,\"psnr\":{\"y\":null,\"u\":null,"
                            "\"v\":null,\"weighted\":null},\"max_abs_diff\":0,"
                            "\"first_difference\":null}"),
              std::string::npos)
        << json.out;
}

// The shorter file decides, and a note says so.
TEST(CompareTool, LengthsThatDiffer) {
    PairFixture pair(4, 2);
    const ToolRun run = Compare(pair.dir, {"4", "2", pair.a, pair.b});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("frames compared: 2\n"), std::string::npos);
    EXPECT_EQ(run.err, "ostrand-compare: note: the files hold 4 and 2 frames; the first 2 were "
                       "compared\n");
}

TEST(CompareTool, BadInput) {
    PairFixture pair(2, 2);
    PairFixture tiny(1, 0);
    const std::string shortFile = tiny.dir.Write("short.yuv", std::vector<uint8_t>(11));
    struct BadCase {
        std::vector<std::string> args;
        std::string message;
    };
    const BadCase cases[] = {
        {{}, "expected WIDTH HEIGHT and two files"},
        {{pair.a, pair.b}, "the frame size is needed"},
        {{"4", "0", pair.a, pair.b}, "is not two positive whole numbers"},
        {{"4", "x", pair.a, pair.b}, "is not two positive whole numbers"},
        {{"--format=nv99", "4", "2", pair.a, pair.b}, "unknown format nv99"},
        {{"--bogus", "4", "2", pair.a, pair.b}, "unknown switch --bogus"},
        {{"4", "2", pair.a, pair.dir.File("missing.yuv")}, "missing.yuv"},
        {{"4", "2", pair.a, shortFile}, "short.yuv holds no whole frame of 4x2 yuv420p"},
        {{"4", "2", pair.a, pair.dir.Path().string()}, "not a regular file"},
        {{"100000", "100000", pair.a, pair.b}, "too large"},
    };
    for (const BadCase& c : cases) {
        const ToolRun run = Compare(pair.dir, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const ToolRun help = Compare(pair.dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: ostrand-compare"), std::string::npos);
    EXPECT_NE(help.out.find("yuv420p10le"), std::string::npos);
}

} // namespace
