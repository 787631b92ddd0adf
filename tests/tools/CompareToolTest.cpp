/*
 * Runs the ostrand-compare program as a child process on small clips in temporary folders and
 * checks its exit status and both of its output streams. One test has FFmpeg make noisy pairs in
 * several layouts and holds the tool's PSNR values against those of FFmpeg's psnr filter. Most
 * others start from hand-made 4x2 frames whose differing bytes are known, so the expected text can
 * be worked out on paper. In these tests status 0 means that the compared frames are equal, 1 that
 * some differ and 2 that the input was refused. FFmpeg and a POSIX shell must be on the path.
 */
#include "tests/support/AddressSpace.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace {

// RunTool spawns the first word, so the program's path goes before the arguments. Runs that share
// `dir` overwrite each other's capture files, but the text is already in the returned ToolRun by
// then.
ToolRun Compare(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> words{OSTRAND_COMPARE_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return RunTool(dir, words);
}

// The newline that ends the text adds no empty last line: "a\nb\n" gives two lines, so the line
// counts in the tests are those of printed lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits one CSV row at its commas, with no support for quoted fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');)
        fields.push_back(f);
    // getline reports nothing after a final comma, so an empty last column has to be added by
    // hand: "1,1," gives two fields from the loop and the third here. Without it the column count
    // would be one short.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

// A clip as FFmpeg writes and reads it: raw frames of a layout and size, or a Y4M stream.
struct ClipFormat {
    // FFmpeg's own name for the pixel layout, passed to -pix_fmt as it stands; `size` is
    // WIDTHxHEIGHT.
    const char* format;
    const char* size;
    bool y4m = false;

    // A raw file says nothing about its layout or size, so these options must come before the -i
    // they describe; a Y4M header carries both. The leading space lets the pieces be joined into
    // one command line.
    std::string Input(const std::string& path) const {
        if (y4m) return " -i '" + path + "'";
        return std::string(" -f rawvideo -pix_fmt ") + format + " -s " + size + " -i '" + path +
               "'";
    }
    // testsrc2 makes even sizes only: -s scales its pictures to the size asked for.
    std::string Output(const std::string& path) const {
        // FFmpeg refuses to write the less standard Y4M layouts, such as 10-bit ones, unless
        // -strict -1 allows them.
        const std::string frames = std::string(" -pix_fmt ") + format + " -s " + size;
        if (y4m) return frames + " -strict -1 '" + path + "'";
        return " -f rawvideo" + frames + " '" + path + "'";
    }
};

// FFmpeg writes a clip of `frames` frames of its test pattern, and a copy with added noise.
void MakeClips(const ClipFormat& clip, int frames, const std::string& a, const std::string& b) {
    // With -nostdin FFmpeg does not read the terminal, and -y overwrites without asking, so the
    // command cannot stop to wait for an answer.
    const std::string ff = "ffmpeg -v error -nostdin -y ";
    // ASSERT_EQ needs a function that returns void and leaves just this one. After a failure here
    // the caller still goes on, until its own check on the number of reference frames.
    ASSERT_EQ(std::system((ff + "-f lavfi -i testsrc2=size=" + clip.size + ":rate=25 -frames:v " +
                           std::to_string(frames) + clip.Output(a))
                              .c_str()),
              0);
    // The noisy copy is made from the written file `a`, not from the pattern again, so the noise
    // is what separates the two. The t flag makes the noise change from frame to frame.
    ASSERT_EQ(
        std::system((ff + clip.Input(a) + " -vf noise=alls=12:allf=t" + clip.Output(b)).c_str()),
        0);
}

// FFmpeg's psnr filter on the pair, both converted to `planar` first (the planar layout of the
// clips' depth, which FFmpeg's psnr measures at that depth): per frame, its psnr_y, psnr_u and
// psnr_v.
std::vector<std::map<std::string, double>> FfmpegPsnr(const TempDir& dir, const ClipFormat& clip,
                                                      const std::string& planar,
                                                      const std::string& a, const std::string& b) {
    // The filter writes one line per frame to this log, which is read back once FFmpeg has ended.
    const std::string stats = dir.File("psnr.log");
    const std::string graph = "[0]format=" + planar + "[a];[1]format=" + planar +
                              "[b];[a][b]psnr=stats_file='" + stats + "'";
    // The graph stands in double quotes for the shell, so the single quotes around the log's path
    // reach FFmpeg's own parser. The pictures go to the null output, since the log is all that is
    // wanted.
    const std::string command = "ffmpeg -v error -nostdin" + clip.Input(a) + clip.Input(b) +
                                " -lavfi \"" + graph + "\" -f null -";
    // EXPECT_EQ, because ASSERT_EQ cannot be used in a function that returns a value. If the
    // command fails before writing a log, the result is empty and the caller's size check stops
    // the test.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::map<std::string, double>> frames;
    // A log line is a row of name:value words, such as "n:1 psnr_y:37.16". Words without a colon
    // are skipped, and strtod also accepts the "inf" printed for equal planes.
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

// One pair to make and measure. `planar` differs from the clip's own format where chroma is
// interleaved or packed, as with nv12, so that the filter sees separate Y, U and V planes.
struct FfmpegCase {
    ClipFormat clip;
    const char* planar; // the layout FFmpeg's psnr measures the clips in
    const char* nameA;  // the clips' names
    const char* nameB;
    std::vector<std::string> switches; // the size and layout, where the names do not give them
};

// FFmpeg prints two decimals: agreeing within 0.01 dB leaves room for its rounding. p010le keeps
// its 10-bit values in the top bits of each word and FFmpeg's writer fills the bits below them:
// both measure the 10-bit values.
TEST(CompareTool, AgreesWithFfmpegsPsnr) {
    // The odd size 75x45 checks that halved chroma is rounded up: in yuv420p its planes are 38x23.
    // The cases without switches take size and layout from the names or the Y4M header, and the
    // yuyv422 case takes its size from the name and its layout from the switch.
    const FfmpegCase cases[] = {
        {{"yuv420p", "176x144"}, "yuv420p", "a.yuv", "b.yuv", {"176", "144"}},
        {{"yuv420p10le", "176x144"},
         "yuv420p10le",
         "a.yuv",
         "b.yuv",
         {"--format=yuv420p10le", "176", "144"}},
        {{"yuv444p", "75x45"}, "yuv444p", "a.yuv", "b.yuv", {"--format=yuv444p", "75", "45"}},
        {{"yuv420p", "75x45"}, "yuv420p", "a.yuv", "b.yuv", {"75", "45"}},
        {{"p010le", "176x144"}, "yuv420p10le", "a_176x144_p010le.yuv", "b_176x144_p010le.yuv", {}},
        {{"nv12", "75x45"}, "yuv420p", "a.yuv", "b.yuv", {"--format=nv12", "75", "45"}},
        {{"yuyv422", "76x45"}, "yuv422p", "a_76x45.yuv", "b_76x45.yuv", {"--format=yuyv422"}},
        {{"yuv420p10le", "176x144", true}, "yuv420p10le", "a.y4m", "b.y4m", {}},
        {{"yuv422p", "75x45", true}, "yuv422p", "a.y4m", "b.y4m", {}},
    };
    for (const FfmpegCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip.format << " " << c.clip.size << " " << c.nameA);
        TempDir dir;
        const std::string a = dir.File(c.nameA), b = dir.File(c.nameB);
        MakeClips(c.clip, 4, a, b);
        const auto reference = FfmpegPsnr(dir, c.clip, c.planar, a, b);
        ASSERT_EQ(reference.size(), 4u);
        std::vector<std::string> args = c.switches;
        // Switches go first, then the size, then the two files.
        args.insert(args.begin(), "--csv");
        args.push_back(a);
        args.push_back(b);
        const ToolRun run = Compare(dir, args);
        // Status 1 is the expected result here: the noise makes the clips differ.
        ASSERT_EQ(run.exitCode, 1) << run.err;
        const auto lines = Lines(run.out);
        // The heading and four frames.
        ASSERT_EQ(lines.size(), 5u) << run.out;
        EXPECT_EQ(lines[0], "frame,identical,psnr_y,psnr_u,psnr_v,psnr_avg,max_abs_diff,"
                            "first_plane,first_x,first_y");
        // The tool numbers frames from 1 while `reference` counts from 0, and row f + 1 skips the
        // heading. Columns 2 to 4 are the Y, U and V values.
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

// Two raw files in a folder of their own, with their bytes kept so that a test can write the same
// frames again in another wrapping. `dir` is built before the constructor's body writes into it.
struct PairFixture {
    TempDir dir;
    std::string a, b;
    std::vector<uint8_t> bytesA, bytesB;
    // Frames of 4x2 yuv420p (12 bytes); `b` differs from `a` at the bytes listed.
    PairFixture(int framesA, int framesB, std::vector<size_t> changes = {})
        : bytesA(size_t(framesA) * 12), bytesB(size_t(framesB) * 12) {
        // The values run from 100 to 149 and depend on the position alone, so files of different
        // lengths agree over the part they share, and adding 10 cannot pass 255.
        for (size_t i = 0; i < bytesA.size(); ++i)
            bytesA[i] = static_cast<uint8_t>(100 + i % 50);
        for (size_t i = 0; i < bytesB.size(); ++i)
            bytesB[i] = static_cast<uint8_t>(100 + i % 50);
        // Positions count from the start of the file and must lie inside `b`. Within a frame,
        // bytes 0 to 7 are Y, 8 and 9 are U, 10 and 11 are V.
        for (size_t at : changes)
            bytesB[at] = static_cast<uint8_t>(bytesB[at] + 10);
        a = dir.Write("a.yuv", bytesA);
        b = dir.Write("b.yuv", bytesB);
    }
    // The frames of `bytes` as a Y4M stream of 4x2 4:2:0 named `name`, its FRAME lines carrying
    // `parameters`.
    std::string WriteY4m(const std::string& name, const std::vector<uint8_t>& bytes,
                         const std::string& parameters = "") const {
        const std::string header = "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420jpeg\n";
        std::vector<uint8_t> out(header.begin(), header.end());
        // `bytes` must hold whole frames: each step copies 12 bytes behind a FRAME line of their
        // own.
        for (size_t at = 0; at < bytes.size(); at += 12) {
            const std::string line = "FRAME" + parameters + "\n";
            out.insert(out.end(), line.begin(), line.end());
            out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(at + 12));
        }
        return dir.Write(name, out);
    }
};

// A Y4M stream compares as the raw frames it holds, beside a raw file or another stream.
TEST(CompareTool, Y4mStreams) {
    PairFixture pair(3, 3, {21, 31});
    // The raw pair's output is the reference for the Y4M runs below, which give no size because a
    // header supplies it, to a nameless raw file as well.
    const ToolRun raw = Compare(pair.dir, {"4", "2", pair.a, pair.b});
    ASSERT_EQ(raw.exitCode, 1) << raw.err;
    const std::string y4mA = pair.WriteY4m("a.y4m", pair.bytesA);
    // Parameters on the FRAME lines must be skipped, not taken for picture bytes.
    const std::string y4mB = pair.WriteY4m("b.y4m", pair.bytesB, " Ip XFRAMENO=1");
    for (const auto& [a, b] : {std::pair{y4mA, y4mB}, {pair.a, y4mB}, {y4mA, pair.b}}) {
        const ToolRun run = Compare(pair.dir, {a, b});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.out, raw.out);
        EXPECT_EQ(run.err, "");
    }
}

// The size and layout from the files' names and headers, what the command line gives winning over
// names; files that disagree are bad input.
TEST(CompareTool, SizesAndLayoutsFromNamesAndHeaders) {
    // Every raw file here holds the same 24 bytes, so a comparison that is accepted must find no
    // difference.
    PairFixture pair(2, 2);
    const auto raw = [&](const std::string& name) { return pair.dir.Write(name, pair.bytesA); };
    const std::string sized = raw("a_4x2.yuv"), sizedToo = raw("b_4x2.yuv"),
                      other = raw("c_8x1.yuv"), nv12 = raw("d_4x2_nv12.yuv"),
                      planar = raw("e_4x2_yuv420p.yuv"), y4m = pair.WriteY4m("f.y4m", pair.bytesA);
    // A header alone is enough: the colour space is refused before a frame is needed.
    const std::string unknown = pair.dir.Write(
        "g.y4m", std::vector<uint8_t>{'Y', 'U', 'V', '4', 'M', 'P', 'E', 'G', '2', ' ', 'W',
                                      '4', ' ', 'H', '2', ' ', 'C', '4', '1', '1', '\n'});
    struct NameCase {
        std::vector<std::string> args;
        int exitCode;
        std::string message; // on the error output; empty: none
    };
    // In the nv12 and sizedToo case just one name gives a layout, and it must serve both files.
    // Read as yuv420p, byte 9 would be the second U sample, and as nv12 the first V, so mixed
    // layouts would report a difference. A size or layout on the command line overrules a name,
    // but one that contradicts a Y4M header is an error.
    const NameCase cases[] = {
        {{sized, sizedToo}, 0, ""},
        {{sized, pair.b}, 0, ""},
        {{pair.a, y4m}, 0, ""},
        {{"4", "2", sized, other}, 0, ""},
        {{"--format=yuv420p", nv12, planar}, 0, ""},
        {{nv12, sizedToo}, 0, ""},
        {{sized, other},
         2,
         "the frame sizes disagree: " + sized + " is 4x2 by its name, " + other +
             " is 8x1 by its name (give WIDTH HEIGHT to choose one)"},
        {{y4m, other},
         2,
         "the frame sizes disagree: " + y4m + " is 4x2 by its header, " + other +
             " is 8x1 by its name"},
        {{nv12, planar},
         2,
         "the layouts disagree: " + nv12 + " is nv12 by its name, " + planar +
             " is yuv420p by its name (give --format=NAME to choose one)"},
        {{"8", "1", y4m, pair.a}, 2, y4m + " is 4x2 by its header, not 8x1 as given"},
        {{"--format=nv12", y4m, pair.a}, 2, y4m + " is yuv420p by its header, not nv12 as given"},
        {{unknown, y4m},
         2,
         unknown + ": not a Y4M stream that can be read: unknown colour space 'C411'"},
    };
    for (const NameCase& c : cases) {
        // The last two arguments are the files in every case.
        SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
        const ToolRun run = Compare(pair.dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Accepted pairs print their results on the standard output, so just the error output is
        // checked for them. Refused ones must print the exact message and no results.
        if (c.message.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err, "ostrand-compare: " + c.message + "\n");
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST(CompareTool, IdenticalPairs) {
    PairFixture pair(3, 3);
    const ToolRun run = Compare(pair.dir, {"4", "2", pair.a, pair.b});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Equal frames have no finite PSNR, so the word "identical" stands in place of a number.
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
    // Three frame lines and four lines of summary.
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], "frame 1: identical");
    // One U sample of two off by 10: 10 log10(255^2 * 2 / 100) = 31.14 dB; Y: 8 samples.
    EXPECT_EQ(lines[1], "frame 2: Y identical U 31.14 V identical dB (31.14), largest difference "
                        "10, first at U 1,0");
    // Y has 8 samples, one of them off by 10: 10 log10(255^2 * 8 / 100) = 37.16 dB. The figure in
    // brackets equals that of the one differing plane, so identical planes do not raise it; a mean
    // over all 12 samples would give 38.92.
    EXPECT_EQ(lines[2], "frame 3: Y 37.16 U identical V identical dB (37.16), largest difference "
                        "10, first at Y 3,1");
    EXPECT_EQ(lines[4], "frames differing: 2");
    EXPECT_EQ(lines[5], "first difference: frame 2, U 1,0");

    // With --first the run ends at the first frame that differs, frame 2: two frame lines and four
    // of summary.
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
    // JSON has no infinity, so the PSNR values of an identical frame are null.
    EXPECT_NE(json.out.find("{\"frame\":1,\"identical\":true,\"psnr\":{\"y\":null,\"u\":null,"
                            "\"v\":null,\"weighted\":null},\"max_abs_diff\":0,"
                            "\"first_difference\":null}"),
              std::string::npos)
        << json.out;
}

// The shorter file decides, and a note says so.
TEST(CompareTool, LengthsThatDiffer) {
    // `b` equals the first two frames of `a`, so the status is 0 in spite of the different
    // lengths, and the note goes to the error output, apart from the results.
    PairFixture pair(4, 2);
    const ToolRun run = Compare(pair.dir, {"4", "2", pair.a, pair.b});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("frames compared: 2\n"), std::string::npos);
    EXPECT_EQ(run.err, "ostrand-compare: note: the files hold 4 and 2 frames; the first 2 were "
                       "compared\n");
}

// Frames too large for the memory the tool may have: a message naming the file, not a crash.
TEST(CompareTool, FramesThatDoNotFitInMemory) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    TempDir dir;
    // One frame of 16384x16384 yuv444p16le, 1.5 GiB, in files that take no room on disk.
    const uint64_t frameBytes = uint64_t{16384} * 16384 * 3 * 2;
    const std::string a = dir.File("a.yuv"), b = dir.File("b.yuv");
    for (const std::string& path : {a, b})
        ASSERT_EQ(
            std::system(("truncate -s " + std::to_string(frameBytes) + " '" + path + "'").c_str()),
            0);
    // The shell takes the word after the script as $0, here the tool, and the rest as "$@". The
    // limit binds this child alone, and exec lets the tool's own exit status through. ulimit
    // counts in KiB: 1000000 is about 1.02 GB, less than the 1.61 GB of one frame.
    const ToolRun run =
        RunTool(dir, {"sh", "-c", "ulimit -v 1000000 && exec \"$0\" \"$@\"", OSTRAND_COMPARE_PATH,
                      "--format=yuv444p16le", "16384", "16384", a, b});
    // A child killed by a signal would give -1, so 2 shows that the tool ended by itself.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "ostrand-compare: " + a + ": not enough memory to read 1 frame of " +
                           std::to_string(frameBytes) + " bytes\n");
    EXPECT_EQ(run.out, "");
}

TEST(CompareTool, BadInput) {
    PairFixture pair(2, 2);
    PairFixture tiny(1, 0);
    // One byte less than the 12 of a 4x2 yuv420p frame.
    const std::string shortFile = tiny.dir.Write("short.yuv", std::vector<uint8_t>(11));
    struct BadCase {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is a part of the expected error text. Three plain arguments fit neither
    // accepted form, two files or a size and two files.
    const BadCase cases[] = {
        {{}, "expected [WIDTH HEIGHT] and two files"},
        {{"4", pair.a, pair.b}, "expected [WIDTH HEIGHT] and two files"},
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
    // Asking for help is no error: the usage goes to the standard output, with status 0 and no
    // files needed.
    const ToolRun help = Compare(pair.dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: ostrand-compare"), std::string::npos);
    EXPECT_NE(help.out.find("yuv420p10le"), std::string::npos);
}

} // namespace
