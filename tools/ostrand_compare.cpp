// ostrand-compare: compares two raw YUV sequences frame by frame, as the viewer's measures do, for
// scripts and CI. One line per frame (PSNR of Y, U and V, their 6:1:1 average, the largest
// absolute difference, the first differing sample) and a summary; CSV or JSON on request.
// Exit status: 0 when the pair is identical frame for frame, 1 when it differs, 2 on bad input.
#include "compare/FrameLayout.h"
#include "compare/PairFiles.h"
#include "compare/PairMeasurement.h"
#include "compare/PairMeasures.h"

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

constexpr int kExitIdentical = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitBadInput = 2;

constexpr const char* kUsage =
    "Usage: ostrand-compare [--format=NAME] [--first] [--csv | --json] WIDTH HEIGHT a.yuv b.yuv\n"
    "Compares two raw YUV sequences frame by frame at their own sample depth.\n"
    "Prints, per frame, the PSNR of Y, U and V, their 6:1:1 weighted average, the largest\n"
    "absolute difference and the first differing sample (plane x,y), then a summary: frames\n"
    "compared, frames differing, the first differing frame and sample, and the PSNR of the\n"
    "mean squared error over all frames. Frames that are equal are \"identical\".\n"
    "\n"
    "  --format=NAME  the files' layout by its FFmpeg name (default yuv420p): %s, or any\n"
    "                 planar layout written the same way (yuv422p12le)\n"
    "  --first        stop at the first differing frame\n"
    "  --csv          one comma-separated line per frame, after a header line\n"
    "  --json         one JSON object with the summary and every frame\n"
    "  --help         this text\n"
    "\n"
    "When the files hold different numbers of frames, the shorter one decides and a note says so.\n"
    "Exit status: 0 identical, 1 differing, 2 bad input.\n";

enum class Output { Text, Csv, Json };

struct Options {
    std::string format = "yuv420p";
    bool first = false;
    Output output = Output::Text;
    std::vector<std::string> words; // WIDTH HEIGHT a b, or a b
};

constexpr const char* kPlaneNames[3] = {"Y", "U", "V"};

void PrintUsage(FILE* to) {
    std::fprintf(to, kUsage, KnownLayoutNames().c_str());
}

[[noreturn]] void BadInput(const std::string& message) {
    std::fprintf(stderr, "ostrand-compare: %s\n", message.c_str());
    std::exit(kExitBadInput);
}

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
        if (onlyFiles || word.size() < 2 || word.substr(0, 2) != "--") {
            options.words.emplace_back(word);
        } else if (word == "--") {
            onlyFiles = true;
        } else if (word == "--help") {
            PrintUsage(stdout);
            std::exit(kExitIdentical);
        } else if (word.substr(0, 9) == "--format=") {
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
    return std::string(text, result.ptr);
}

std::string JsonNumber(const std::optional<double>& value) {
    return value ? Fixed(*value, 4) : "null";
}

std::string PositionText(const SamplePosition& at) {
    return std::string(kPlaneNames[at.plane]) + " " + std::to_string(at.x) + "," +
           std::to_string(at.y);
}

// The PSNR of the mean squared error over all frames compared, per plane, as FFmpeg sums it up.
class Summary {
public:
    void Add(int64_t frame, const PairMeasures& m) {
        planeCount = m.planeCount;
        peak = m.Peak();
        ++compared;
        for (int32_t p = 0; p < m.planeCount; ++p)
            meanSquared[p] += static_cast<double>(m.planes[p].squaredSum) /
                              static_cast<double>(m.planes[p].samples);
        if (m.Identical()) return;
        ++differing;
        if (!firstFrame) {
            firstFrame = frame;
            firstAt = *m.firstDifference;
        }
    }
    std::optional<double> Psnr(int32_t p) const {
        if (compared == 0) return std::nullopt;
        return PsnrOf(meanSquared[p] / static_cast<double>(compared), peak);
    }
    std::array<std::optional<double>, 3> AllPsnr() const { return {Psnr(0), Psnr(1), Psnr(2)}; }

    int64_t compared = 0, differing = 0;
    std::optional<int64_t> firstFrame;
    SamplePosition firstAt;
    int32_t planeCount = 0;

private:
    double meanSquared[3] = {0, 0, 0};
    double peak = 255.0;
};

std::string PsnrList(const std::array<std::optional<double>, 3>& psnr, int32_t planeCount) {
    std::string text;
    for (int32_t p = 0; p < planeCount; ++p) {
        if (p > 0) text += ' ';
        text += std::string(kPlaneNames[p]) + " " + (psnr[p] ? Fixed(*psnr[p], 2) : "identical");
    }
    text += " dB";
    if (planeCount > 1)
        if (auto average = WeightedAverage(psnr, planeCount))
            text += " (" + Fixed(*average, 2) + ")";
    return text;
}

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
    CsvReport() {
        std::printf("frame,identical,psnr_y,psnr_u,psnr_v,psnr_avg,max_abs_diff,first_plane,"
                    "first_x,first_y\n");
    }
    void Frame(int64_t frame, const PairMeasures& m) override {
        // An identical plane has no PSNR: its field stays empty.
        auto field = [](const std::optional<double>& v) { return v ? Fixed(*v, 4) : ""; };
        std::string line = std::to_string(frame) + (m.Identical() ? ",1" : ",0");
        for (int32_t p = 0; p < 3; ++p)
            line += "," + (p < m.planeCount ? field(m.Psnr(p)) : "");
        line += "," + field(m.WeightedPsnr()) + "," + std::to_string(m.LargestAbs());
        if (m.firstDifference) {
            const SamplePosition& at = *m.firstDifference;
            line += std::string(",") + kPlaneNames[at.plane] + "," + std::to_string(at.x) + "," +
                    std::to_string(at.y);
        } else {
            line += ",,,";
        }
        std::printf("%s\n", line.c_str());
    }
    void Finish(const Summary&, const std::string&) override {}
};

class JsonReport : public Report {
public:
    void Frame(int64_t frame, const PairMeasures& m) override {
        std::string o = "{\"frame\":" + std::to_string(frame) +
                        ",\"identical\":" + (m.Identical() ? "true" : "false") + ",\"psnr\":";
        o += PsnrObject({m.Psnr(0), m.Psnr(1), m.Psnr(2)}, m.planeCount);
        o += ",\"max_abs_diff\":" + std::to_string(m.LargestAbs());
        o += ",\"first_difference\":" +
             (m.firstDifference ? PositionObject(std::nullopt, *m.firstDifference) : "null") + "}";
        m_frames += (m_frames.empty() ? "\n  " : ",\n  ") + o;
    }
    void Finish(const Summary& s, const std::string& note) override {
        std::printf("{\"frames_compared\":%lld,\"frames_differing\":%lld,",
                    static_cast<long long>(s.compared), static_cast<long long>(s.differing));
        std::printf("\"first_difference\":%s,",
                    s.firstFrame ? PositionObject(s.firstFrame, s.firstAt).c_str() : "null");
        std::printf("\"average_psnr\":%s,", PsnrObject(s.AllPsnr(), s.planeCount).c_str());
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
        return o + "\"weighted\":" + JsonNumber(WeightedAverage(psnr, planeCount)) + "}";
    }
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
        break;
    }
    return std::make_unique<TextReport>();
}

// JSON strings hold only what needs no escaping: file names are written as given otherwise.
std::string LengthNote(const PairFiles& files) {
    const int64_t a = files.FrameCount(0), b = files.FrameCount(1);
    if (a == b) return {};
    return "the files hold " + std::to_string(a) + " and " + std::to_string(b) +
           " frames; the first " + std::to_string(std::min(a, b)) + " were compared";
}

int Run(const Options& options) {
    if (options.words.size() != 4) {
        if (options.words.size() == 2) BadInput("the frame size is needed: WIDTH HEIGHT a b");
        BadInput("expected WIDTH HEIGHT and two files (see --help)");
    }
    const auto width = ParseSize(options.words[0]);
    const auto height = ParseSize(options.words[1]);
    if (!width || !height)
        BadInput("the frame size " + options.words[0] + "x" + options.words[1] +
                 " is not two positive whole numbers");
    std::string reason;
    const auto layout = NamedFrameLayout(options.format, *width, *height, &reason);
    if (!layout) BadInput(reason);
    if (!MeasurableAsStored(*LayoutFromName(options.format)))
        BadInput("samples of " + options.format +
                 " are not measured where they lie (big-endian words, or bits at the top of the "
                 "word); convert the files to a little-endian layout first");
    const std::string& pathA = options.words[2];
    const std::string& pathB = options.words[3];

    std::unique_ptr<PairFiles> files;
    int64_t frames = 0;
    std::string note;
    try {
        files = std::make_unique<PairFiles>(pathA, pathB, layout->frameBytes);
        for (int f = 0; f < 2; ++f)
            if (files->FrameCount(f) == 0)
                BadInput(files->Path(f) + " holds no whole frame of " + options.words[0] + "x" +
                         options.words[1] + " " + options.format);
        frames = files->CommonFrameCount();
        note = LengthNote(*files);
    } catch (const PairFileError& e) {
        BadInput(e.what());
    }
    if (!note.empty()) std::fprintf(stderr, "ostrand-compare: note: %s\n", note.c_str());

    files->AdviseSequential();
    std::unique_ptr<Report> report = MakeReport(options.output);
    Summary summary;
    try {
        // A file that shrinks meanwhile ends the comparison where it now ends.
        MeasurePair(*files, *layout, frames, [&](int64_t frame, const PairMeasures& m) {
            report->Frame(frame, m);
            summary.Add(frame, m);
            return !(options.first && !m.Identical());
        });
    } catch (const PairFileError& e) {
        BadInput(e.what());
    }
    report->Finish(summary, options.output == Output::Text ? "" : note);
    if (std::fflush(stdout) != 0) BadInput("cannot write the report");
    return summary.differing > 0 ? kExitDiffer : kExitIdentical;
}

} // namespace

int main(int argc, char** argv) {
    return Run(ParseOptions(argc, argv));
}
