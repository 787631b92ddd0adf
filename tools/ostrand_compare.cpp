// ostrand-compare: compares two YUV sequences, raw or Y4M, frame by frame, as the viewer's
// measures do, for scripts and CI. One line per frame (PSNR of Y, U and V, their 6:1:1 average,
// the largest absolute difference, the first differing sample) and a summary; CSV or JSON on
// request. Exit status: 0 when the pair is identical frame for frame, 1 when it differs, 2 on bad
// input.
#include "compare/PairFiles.h"
#include "compare/PairMeasurement.h"
#include "compare/PairMeasures.h"
#include "formats/SizeFromName.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Scripts read these as the result. --help also leaves with 0, and BadInput leaves with 2 from
// wherever it is called.
constexpr int kExitIdentical = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitBadInput = 2;

// PrintUsage passes this text to fprintf as the format, with the %s replaced by the layout names.
// A literal percent sign added here must be written %%, and the text must keep exactly one
// conversion.
constexpr const char* kUsage =
    "Usage: ostrand-compare [--format=NAME] [--first] [--csv | --json] [WIDTH HEIGHT] a b\n"
    "Compares two YUV sequences, raw or Y4M (named .y4m), frame by frame at their own sample\n"
    "depth. Prints, per frame, the PSNR of Y, U and V, their 6:1:1 weighted average, the largest\n"
    "absolute difference and the first differing sample (plane x,y), then a summary: frames\n"
    "compared, frames differing, the first differing frame and sample, and the PSNR of the\n"
    "mean squared error over all frames. Frames that are equal are \"identical\".\n"
    "\n"
    "The frame size and layout: a Y4M file's come from its header. A raw file's come from\n"
    "WIDTH HEIGHT and --format when given, else from its name (foreman_352x288.yuv,\n"
    "clip_1920x1080_nv12.yuv), else from the other file; the layout is yuv420p when nothing\n"
    "names one. Both files must come to the same size and layout: names or headers that\n"
    "disagree are bad input, unless WIDTH HEIGHT and --format decide for the raw files.\n"
    "\n"
    "  --format=NAME  the raw files' layout by its FFmpeg name:\n"
    "%s"
    "                 or any planar or grey layout written the same way (yuv422p12le,\n"
    "                 gray16be)\n"
    "  --first        stop at the first differing frame\n"
    "  --csv          one comma-separated line per frame, after a header line\n"
    "  --json         one JSON object with the summary and every frame\n"
    "  --help         this text\n"
    "\n"
    "When the files hold different numbers of frames, the shorter one decides and a note says so.\n"
    "Exit status: 0 identical, 1 differing, 2 bad input.\n";

enum class Output { Text, Csv, Json };

// Run checks that words holds two or four entries before anything indexes it. An empty format
// means that none was given, so the files' own claims or the default decide.
struct Options {
    std::optional<std::string> format;
    bool first = false;
    Output output = Output::Text;
    std::vector<std::string> words; // WIDTH HEIGHT a b, or a b
};

constexpr const char* kPlaneNames[3] = {"Y", "U", "V"};

// The known layout names, a few to a line under the option that takes them.
std::string LayoutNameLines() {
    // 17 is the column at which the option descriptions start in kUsage, so the names line up
    // under them. It leaves 61 characters of names in a line of 78.
    constexpr size_t kIndent = 17, kWidth = 78;
    std::string lines, line;
    for (const LayoutPreset& preset : LayoutPresets()) {
        const std::string word = std::string(preset.name) + ",";
        // The extra 1 is the space before the word. A word too long for any line still gets one to
        // itself, because an empty line is never flushed.
        if (!line.empty() && kIndent + line.size() + 1 + word.size() > kWidth) {
            lines += std::string(kIndent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line is still pending when the loop ends. Its trailing comma is wanted, as the
    // usage text goes on with "or any planar or grey layout".
    return lines + std::string(kIndent, ' ') + line + "\n";
}

void PrintUsage(FILE* to) {
    std::fprintf(to, kUsage, LayoutNameLines().c_str());
}

// Leaves through std::exit, so destructors of the callers' locals do not run. Being noreturn, it
// lets callers use an optional right after checking it and lets OpenPair end in a catch block
// without returning a value.
[[noreturn]] void BadInput(const std::string& message) {
    std::fprintf(stderr, "ostrand-compare: %s\n", message.c_str());
    std::exit(kExitBadInput);
}

// Accepts a whole decimal number from 1 to 2147483647 and nothing around it. "352" gives 352;
// "352x" stops before the end, "+352" and " 352" do not parse, "0" and "-5" are not positive, and
// a larger number is reported as out of range.
std::optional<int32_t> ParseSize(std::string_view text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Only a leading "--" makes a switch, so "-" and "-a.yuv" count as files. The bare "--"
        // falls through to the next branch, after which every word is positional, even one such as
        // "--odd.yuv".
        if (onlyFiles || word.size() < 2 || word.substr(0, 2) != "--") {
            options.words.emplace_back(word);
        } else if (word == "--") {
            onlyFiles = true;
        } else if (word == "--help") {
            // Takes effect as soon as it is reached: an unknown switch before it is reported
            // instead, while one after it is never looked at.
            PrintUsage(stdout);
            std::exit(kExitIdentical);
        } else if (word.substr(0, 9) == "--format=") {
            // 9 is the length of "--format=". Nothing after the equals sign still counts as a
            // given format, an empty name, and does not select the default. When the switch is
            // repeated the last one wins, as it does between --csv and --json.
            options.format = word.substr(9);
        } else if (word == "--first") {
            options.first = true;
        } else if (word == "--csv") {
            options.output = Output::Csv;
        } else if (word == "--json") {
            options.output = Output::Json;
        } else {
            BadInput("unknown switch " + std::string(word) + " (see --help)");
        }
    }
    return options;
}

// Numbers in the C locale, whatever the user's.
std::string Fixed(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the end pointer it returns sets the string's length.
    return std::string(text, result.ptr);
}

// JSON has no way to write an infinite number, so a plane without a PSNR, or a missing average,
// becomes null.
std::string JsonNumber(const std::optional<double>& value) {
    return value ? Fixed(*value, 4) : "null";
}

// Plane 1 at x 10, y 4 gives "U 10,4".
std::string PositionText(const SamplePosition& at) {
    return std::string(kPlaneNames[at.plane]) + " " + std::to_string(at.x) + "," +
           std::to_string(at.y);
}

// The PSNR of the mean squared error over all frames compared, per plane, as FFmpeg sums it up.
class Summary {
public:
    // Takes one frame's measures. Each plane's squared error is divided by its own sample count
    // first, so every frame weighs the same in the final mean.
    void Add(int64_t frame, const PairMeasures& m) {
        planeCount = m.planeCount;
        peak = m.Peak();
        ++compared;
        for (int32_t p = 0; p < m.planeCount; ++p)
            meanSquared[p] += static_cast<double>(m.planes[p].squaredSum) /
                              static_cast<double>(m.planes[p].samples);
        // Identical frames must get this far: they add nothing to the error sums but do count in
        // compared, which is the divisor in Psnr.
        if (m.Identical()) return;
        ++differing;
        if (!firstFrame) {
            // Set once, by the first differing frame added, so frames have to be added in playing
            // order. A frame that is not identical must carry its firstDifference, which is read
            // here without a check.
            firstFrame = frame;
            firstAt = *m.firstDifference;
        }
    }
    // Averages the errors and not the decibels. With a peak of 255, two frames with mean squared
    // errors of 4 and 0 average to 2, which gives 10 log10(65025 / 2), about 45.12 dB; the
    // identical frame's own PSNR could not be averaged at all.
    std::optional<double> Psnr(int32_t p) const {
        if (compared == 0) return std::nullopt;
        return PsnrOf(meanSquared[p] / static_cast<double>(compared), peak);
    }
    // Holds three entries whatever the layout. Those from planeCount on belong to planes that were
    // never measured, so callers pass planeCount along and stop there.
    std::array<std::optional<double>, 3> AllPsnr() const { return {Psnr(0), Psnr(1), Psnr(2)}; }

    int64_t compared = 0, differing = 0;
    std::optional<int64_t> firstFrame;
    SamplePosition firstAt;
    int32_t planeCount = 0;

private:
    double meanSquared[3] = {0, 0, 0};
    // A starting value that no result uses: Psnr gives nothing until the first Add has stored the
    // measured frames' peak.
    double peak = 255.0;
};

// Gives text such as "Y 40.12 U identical V 43.00 dB", followed by the weighted average in
// brackets when there is one.
std::string PsnrList(const std::array<std::optional<double>, 3>& psnr, int32_t planeCount) {
    std::string text;
    for (int32_t p = 0; p < planeCount; ++p) {
        if (p > 0) text += ' ';
        text += std::string(kPlaneNames[p]) + " " + (psnr[p] ? Fixed(*psnr[p], 2) : "identical");
    }
    text += " dB";
    // With a single plane the average would only repeat that plane's figure.
    if (planeCount > 1)
        if (auto average = WeightedAverage(psnr, planeCount))
            text += " (" + Fixed(*average, 2) + ")";
    return text;
}

// Run calls Frame for each measured frame and then Finish once. When reading fails midway the
// program exits without calling Finish, so an implementation that holds output back until then
// prints nothing.
class Report {
public:
    virtual ~Report() = default;
    virtual void Frame(int64_t frame, const PairMeasures& m) = 0;
    virtual void Finish(const Summary& s, const std::string& note) = 0;
};

class TextReport : public Report {
public:
    void Frame(int64_t frame, const PairMeasures& m) override {
        if (m.Identical()) {
            std::printf("frame %lld: identical\n", static_cast<long long>(frame));
            return;
        }
        // The c_str pointers refer to temporary strings that live until the end of this statement,
        // so they may be used in the call but not kept.
        std::printf("frame %lld: %s, largest difference %u, first at %s\n",
                    static_cast<long long>(frame),
                    PsnrList({m.Psnr(0), m.Psnr(1), m.Psnr(2)}, m.planeCount).c_str(),
                    m.LargestAbs(), PositionText(*m.firstDifference).c_str());
    }
    void Finish(const Summary& s, const std::string& note) override {
        if (!note.empty()) std::printf("note: %s\n", note.c_str());
        std::printf("frames compared: %lld\n", static_cast<long long>(s.compared));
        std::printf("frames differing: %lld\n", static_cast<long long>(s.differing));
        if (s.firstFrame) {
            std::printf("first difference: frame %lld, %s\n", static_cast<long long>(*s.firstFrame),
                        PositionText(s.firstAt).c_str());
            std::printf("average PSNR: %s\n", PsnrList(s.AllPsnr(), s.planeCount).c_str());
        } else {
            std::printf("first difference: none\n");
            std::printf("average PSNR: identical\n");
        }
    }
};

class CsvReport : public Report {
public:
    // The header is printed on construction, so it stands before the first frame. Run constructs
    // the report only after both files have been opened and accepted, which keeps CSV output empty
    // when they are refused. Frame must fill these ten columns in this order.
    CsvReport() {
        std::printf("frame,identical,psnr_y,psnr_u,psnr_v,psnr_avg,max_abs_diff,first_plane,"
                    "first_x,first_y\n");
    }
    void Frame(int64_t frame, const PairMeasures& m) override {
        // An identical plane has no PSNR: its field stays empty.
        auto field = [](const std::optional<double>& v) { return v ? Fixed(*v, 4) : ""; };
        std::string line = std::to_string(frame) + (m.Identical() ? ",1" : ",0");
        // Runs over three planes whatever the layout: a grey picture leaves the U and V fields
        // empty, so later columns stay in place.
        for (int32_t p = 0; p < 3; ++p)
            line += "," + (p < m.planeCount ? field(m.Psnr(p)) : "");
        line += "," + field(m.WeightedPsnr()) + "," + std::to_string(m.LargestAbs());
        if (m.firstDifference) {
            const SamplePosition& at = *m.firstDifference;
            line += std::string(",") + kPlaneNames[at.plane] + "," + std::to_string(at.x) + "," +
                    std::to_string(at.y);
        } else {
            // Three empty fields for first_plane, first_x and first_y, matching the three written
            // above.
            line += ",,,";
        }
        std::printf("%s\n", line.c_str());
    }
    // A summary would break the table of one row per frame. The note about differing lengths still
    // reaches the user, as Run prints it to stderr.
    void Finish(const Summary&, const std::string&) override {}
};

// Collects the frames as text and prints the whole object in Finish, since the summary comes first
// in it and is known only at the end. Memory therefore grows with the number of frames, and a read
// error midway leaves no half-written object on stdout.
class JsonReport : public Report {
public:
    void Frame(int64_t frame, const PairMeasures& m) override {
        std::string o = "{\"frame\":" + std::to_string(frame) +
                        ",\"identical\":" + (m.Identical() ? "true" : "false") + ",\"psnr\":";
        o += PsnrObject({m.Psnr(0), m.Psnr(1), m.Psnr(2)}, m.planeCount);
        o += ",\"max_abs_diff\":" + std::to_string(m.LargestAbs());
        o += ",\"first_difference\":" +
             (m.firstDifference ? PositionObject(std::nullopt, *m.firstDifference) : "null") + "}";
        // The separator goes before every entry but the first, as JSON allows no comma after the
        // last.
        m_frames += (m_frames.empty() ? "\n  " : ",\n  ") + o;
    }
    void Finish(const Summary& s, const std::string& note) override {
        std::printf("{\"frames_compared\":%lld,\"frames_differing\":%lld,",
                    static_cast<long long>(s.compared), static_cast<long long>(s.differing));
        std::printf("\"first_difference\":%s,",
                    s.firstFrame ? PositionObject(s.firstFrame, s.firstAt).c_str() : "null");
        std::printf("\"average_psnr\":%s,", PsnrObject(s.AllPsnr(), s.planeCount).c_str());
        // The note is quoted without escaping, which works because LengthNote builds it from fixed
        // words and digits. A note holding a file name could contain quotes or backslashes and
        // would need escaping here.
        std::printf("\"note\":%s,", note.empty() ? "null" : ("\"" + note + "\"").c_str());
        std::printf("\"frames\":[%s\n]}\n", m_frames.c_str());
    }

private:
    static std::string PsnrObject(const std::array<std::optional<double>, 3>& psnr,
                                  int32_t planeCount) {
        constexpr const char* kKeys[3] = {"y", "u", "v"};
        std::string o = "{";
        for (int32_t p = 0; p < planeCount; ++p)
            o += std::string("\"") + kKeys[p] + "\":" + JsonNumber(psnr[p]) + ",";
        // The weighted entry always follows, so the comma that the loop leaves after the last
        // plane is valid.
        return o + "\"weighted\":" + JsonNumber(WeightedAverage(psnr, planeCount)) + "}";
    }
    // The frame number is passed only for the summary; a frame's own entry already names its
    // frame.
    static std::string PositionObject(std::optional<int64_t> frame, const SamplePosition& at) {
        std::string o = "{";
        if (frame) o += "\"frame\":" + std::to_string(*frame) + ",";
        return o + "\"plane\":\"" + kPlaneNames[at.plane] + "\",\"x\":" + std::to_string(at.x) +
               ",\"y\":" + std::to_string(at.y) + "}";
    }
    std::string m_frames;
};

std::unique_ptr<Report> MakeReport(Output output) {
    switch (output) {
    case Output::Csv:
        return std::make_unique<CsvReport>();
    case Output::Json:
        return std::make_unique<JsonReport>();
    case Output::Text:
        // Text shares the return after the switch, so every path yields a report.
        break;
    }
    return std::make_unique<TextReport>();
}

// JSON strings hold only what needs no escaping: file names are written as given otherwise.
std::string LengthNote(const PairFiles& files) {
    // Files of 300 and 250 frames give a note that the first 250 were compared; equal counts give
    // an empty string, which callers take as no note.
    const int64_t a = files.FrameCount(0), b = files.FrameCount(1);
    if (a == b) return {};
    return "the files hold " + std::to_string(a) + " and " + std::to_string(b) +
           " frames; the first " + std::to_string(std::min(a, b)) + " were compared";
}

std::string SizeText(const FrameSizeGuess& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string LayoutText(const PixelLayout& layout) {
    const std::string name = NameOfLayout(layout);
    // Keeps messages readable for a layout that has no name of its own.
    return name.empty() ? "an unnamed layout" : name;
}

// What a file says of its frames: a Y4M stream's header, or a raw file's name.
struct FileClaims {
    bool y4m = false;
    // Filled only when y4m is true; OpenPair needs it again to work out the file's framing.
    Y4mHeader header;
    // A raw file's name may supply the size, the layout, both or neither. For a Y4M file both are
    // set, and Agreed relies on that when it reads them unchecked.
    std::optional<FrameSizeGuess> size;
    std::optional<PixelLayout> layout;
    const char* source() const { return y4m ? "its header" : "its name"; }
};

FileClaims ClaimsOf(const SequenceFile& file) {
    FileClaims claims;
    // The file name alone decides between the two formats. A file named as Y4M whose header cannot
    // be read is refused, never read as raw.
    if (!IsY4mFileName(file.Path())) {
        const NameGuess name = GuessFromFileName(file.Path());
        claims.size = name.size;
        claims.layout = name.layout;
        return claims;
    }
    std::string error;
    const std::optional<Y4mHeader> header = file.ReadY4mHeader(&error);
    if (!header) BadInput(file.Path() + ": not a Y4M stream that can be read: " + error);
    claims.y4m = true;
    claims.header = *header;
    claims.size = FrameSizeGuess{header->width, header->height};
    claims.layout = header->layout;
    return claims;
}

// One property of the frames both files must share (the size, the layout): the one given on the
// command line, which a Y4M header must match; else the files' own, which must agree.
template <typename Value, typename Describe>
std::optional<Value>
Agreed(const char* what, const std::optional<Value>& given, std::optional<Value> FileClaims::*claim,
       const std::array<FileClaims, 2>& files, const std::array<std::string, 2>& paths,
       const char* choose, Describe describe) {
    // A given value overrides what raw file names say, but not a Y4M header. With 352x288 given, a
    // raw clip_176x144.yuv is read as 352x288, while a Y4M file whose header says 176x144 is
    // refused.
    if (given) {
        for (int f = 0; f < 2; ++f)
            if (files[f].y4m && *(files[f].*claim) != *given)
                BadInput(paths[f] + " is " + describe(*(files[f].*claim)) + " by its header, not " +
                         describe(*given) + " as given");
        return given;
    }
    const std::optional<Value>&a = files[0].*claim, &b = files[1].*claim;
    if (a && b && *a != *b) {
        std::string message = std::string("the ") + what + " disagree: " + paths[0] + " is " +
                              describe(*a) + " by " + files[0].source() + ", " + paths[1] + " is " +
                              describe(*b) + " by " + files[1].source();
        // For two raw files a value on the command line settles the matter. A Y4M header would
        // still have to match it, so the hint is left out then.
        if (!files[0].y4m && !files[1].y4m) message += std::string(" (give ") + choose + ")";
        BadInput(message);
    }
    // One file's claim serves for both when the other makes none; the result is empty only when
    // neither makes one.
    return a ? a : b;
}

FrameSizeGuess GivenOrClaimedSize(const Options& options, const std::array<FileClaims, 2>& files,
                                  const std::array<std::string, 2>& paths) {
    std::optional<FrameSizeGuess> given;
    // Four words mean that the first two are the size. With two words nothing is given and the
    // files must supply it.
    if (options.words.size() == 4) {
        const auto width = ParseSize(options.words[0]);
        const auto height = ParseSize(options.words[1]);
        if (!width || !height)
            BadInput("the frame size " + options.words[0] + "x" + options.words[1] +
                     " is not two positive whole numbers");
        given = FrameSizeGuess{*width, *height};
    }
    const auto size = Agreed("frame sizes", given, &FileClaims::size, files, paths,
                             "WIDTH HEIGHT to choose one", SizeText);
    if (!size)
        BadInput("the frame size is needed: WIDTH HEIGHT a b, a size in a file's name "
                 "(clip_1920x1080.yuv), or a Y4M file");
    return *size;
}

PixelLayout GivenOrClaimedLayout(const Options& options, const std::array<FileClaims, 2>& files,
                                 const std::array<std::string, 2>& paths) {
    std::optional<PixelLayout> given;
    if (options.format) {
        given = LayoutFromName(*options.format);
        if (!given)
            BadInput("unknown format " + *options.format + " (known: " + KnownLayoutNames() + ")");
    }
    // yuv420p applies only when neither the switch nor either file names a layout. If one name
    // says nv12 and the other says nothing, both are read as nv12.
    return Agreed("layouts", given, &FileClaims::layout, files, paths,
                  "--format=NAME to choose one", LayoutText)
        .value_or(kYuv420p);
}

// Opens both files and reads what they say of their frames, then sets each file's framing for
// the size and layout both must share.
PairFiles OpenPair(const Options& options) {
    // Counted from the end, so the files are found with or without WIDTH HEIGHT before them. Fewer
    // than two words would make the index wrap around, which Run's check of the count rules out.
    const std::array<std::string, 2> paths{options.words[options.words.size() - 2],
                                           options.words[options.words.size() - 1]};
    try {
        SequenceFile a(paths[0]);
        SequenceFile b(paths[1]);
        const std::array<FileClaims, 2> claims{ClaimsOf(a), ClaimsOf(b)};
        const FrameSizeGuess size = GivenOrClaimedSize(options, claims, paths);
        const PixelLayout layout = GivenOrClaimedLayout(options, claims, paths);
        std::string reason;
        const auto geometry = ComputeLayoutGeometry(layout, size.width, size.height, &reason);
        if (!geometry) BadInput(reason);
        SequenceFile* files[2] = {&a, &b};
        for (int f = 0; f < 2; ++f) {
            SequenceFile& file = *files[f];
            // The framing comes first because the number of frames depends on it. A Y4M file's
            // framing is derived from its header; a raw file gets the default one.
            file.SetFrames(static_cast<uint64_t>(geometry->frameBytes),
                           claims[f].y4m ? file.Y4mFraming(claims[f].header) : StreamFraming{});
            if (file.FrameCount() == 0)
                BadInput(file.Path() + " holds no whole frame of " + SizeText(size) + " " +
                         LayoutText(layout));
        }
        // The files are moved out last: until here the loop's pointers and the error messages
        // still refer to a and b.
        return PairFiles(std::move(a), std::move(b), layout, *geometry);
    } catch (const PairFileError& e) {
        BadInput(e.what());
    }
}

int Run(const Options& options) {
    // Must come before OpenPair, which indexes the words by these counts.
    if (options.words.size() != 4 && options.words.size() != 2)
        BadInput("expected [WIDTH HEIGHT] and two files (see --help)");
    PairFiles files = OpenPair(options);
    int64_t frames = 0;
    std::string note;
    try {
        frames = files.CommonFrameCount();
        note = LengthNote(files);
    } catch (const PairFileError& e) {
        BadInput(e.what());
    }
    // Goes to stderr for every output format, so that CSV or JSON on stdout can be parsed as it
    // is.
    if (!note.empty()) std::fprintf(stderr, "ostrand-compare: note: %s\n", note.c_str());

    files.AdviseSequential();
    std::unique_ptr<Report> report = MakeReport(options.output);
    Summary summary;
    try {
        // A file that shrinks meanwhile ends the comparison where it now ends.
        MeasurePair(files, frames, [&](int64_t frame, const PairMeasures& m) {
            report->Frame(frame, m);
            summary.Add(frame, m);
            // Returning false stops after the current frame, which has been reported and counted
            // by then. With --first and frame 5 the first to differ, the summary says 6 frames
            // compared and 1 differing.
            return !(options.first && !m.Identical());
        });
    } catch (const PairFileError& e) {
        BadInput(e.what());
    }
    // Text output gets no note here because stderr has already shown it; JSON stores it in the
    // object.
    report->Finish(summary, options.output == Output::Text ? "" : note);
    // Output is buffered, so a full disk may show only when it is flushed. The exit status is then
    // 2 and not a verdict on a report that was never fully written.
    if (std::fflush(stdout) != 0) BadInput("cannot write the report");
    return summary.differing > 0 ? kExitDiffer : kExitIdentical;
}

} // namespace

int main(int argc, char** argv) {
    return Run(ParseOptions(argc, argv));
}
