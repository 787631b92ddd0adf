#include "app/CommandLineForms.h"
#include "app/OstrandCommandLineInfo.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Parses the words as the program receives them after its own name.
COstrandCommandLineInfo Parse(const std::vector<std::string>& words) {
    std::vector<const char*> argv{"ostrand"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    COstrandCommandLineInfo info;
    ParseCommandLine(static_cast<int>(argv.size()), argv.data(), info);
    return info;
}

// The words as a trace shows them, each in brackets: [my clip.yuv][-x].
std::string Bracketed(const std::vector<std::string>& words) {
    std::string shown;
    for (const std::string& w : words)
        shown += "[" + w + "]";
    return shown;
}

struct Form {
    std::vector<std::string> words;
    int32_t count, width, height;
    double rate; // checked only when three or more positional words were given
    std::string file1, file2;
};

const Form kForms[] = {
    {{}, 0, 0, 0, 0, "", ""},
    {{"640"}, 1, 0, 0, 0, "640", ""}, // a single word is a file name
    {{"clip.yuv"}, 1, 0, 0, 0, "clip.yuv", ""},
    {{"clip.yuv", "-x"}, 1, 0, 0, 0, "", ""}, // not last: read as a width
    {{"640", "-p"}, 1, 640, 0, 0, "", ""},
    {{"176", "144"}, 2, 176, 144, 0, "", ""},
    {{"abc", "144"}, 2, 0, 144, 0, "", ""},
    {{"352", "288", "0"}, 3, 352, 288, 0.0, "", ""},
    {{"352", "288", "-5"}, 2, 352, 288, 0, "", ""},     // "-5" is a switch, not a rate
    {{"352", "288", " -5"}, 3, 352, 288, -5.0, "", ""}, // a blank first: a negative rate
    {{"176", "144", "25", "a.yuv"}, 4, 176, 144, 25.0, "a.yuv", ""},
    {{"176", "144", "29.97", "a.yuv", "b.yuv"}, 5, 176, 144, 29.97, "a.yuv", "b.yuv"},
    {{"176", "144", "25", "a.yuv", "b.yuv", "c.yuv"}, 6, 176, 144, 25.0, "a.yuv", "b.yuv"},
    {{"-x", "176", "-p", "144", "-", "25", "a.yuv"}, 4, 176, 144, 25.0, "a.yuv", ""},
    {{"176", "144", "25", "-a.yuv"}, 3, 176, 144, 25.0, "", ""}, // a leading '-' is a switch
    {{"176", "144", "25", "/videos/a.yuv"}, 4, 176, 144, 25.0, "/videos/a.yuv", ""},
    {{" 42px", "7x", "2.5e1fps"}, 3, 42, 7, 25.0, "", ""}, // like atoi and atof
    {{"my clip.yuv"}, 1, 0, 0, 0, "my clip.yuv", ""},      // one word with a blank
};

TEST(CommandLine, EveryForm) {
    for (const Form& f : kForms) {
        SCOPED_TRACE(Bracketed(f.words));
        const COstrandCommandLineInfo info = Parse(f.words);
        EXPECT_EQ(info.m_nParamCount, f.count);
        EXPECT_EQ(info.m_nParamWidth, f.width);
        EXPECT_EQ(info.m_nParamHeight, f.height);
        if (f.count >= 3) {
            EXPECT_EQ(info.m_dParamFrameRate, f.rate);
        }
        EXPECT_EQ(info.m_strParamFile1, f.file1);
        EXPECT_EQ(info.m_strParamFile2, f.file2);
    }
}

// What start-up makes of each command line: the described forms as they always were, the forms
// typed by mistake understood or refused. Files that exist here: a.yuv, b.yuv and a file named
// 640x480.
struct Meaning {
    std::vector<std::string> words;
    bool hasSize;
    int32_t width, height;
    bool hasRate;
    double rate;
    std::vector<std::string> files;
    std::string refusedWord; // empty: not refused
};

const Meaning kMeanings[] = {
    // The described forms.
    {{}, false, 0, 0, false, 0, {}, ""},
    {{"a.yuv"}, false, 0, 0, false, 0, {"a.yuv"}, ""},
    {{"missing.yuv"}, false, 0, 0, false, 0, {"missing.yuv"}, ""}, // the open reports it
    {{"640"}, false, 0, 0, false, 0, {"640"}, ""},
    {{"640", "-p"}, false, 0, 0, false, 0, {""}, ""}, // as described: an empty name is opened
    {{"176", "144"}, true, 176, 144, false, 0, {}, ""},
    {{"0", "144"}, true, 0, 144, false, 0, {}, ""}, // start-up falls back to 352x288
    {{"176", "144", "29.97"}, true, 176, 144, true, 29.97, {}, ""},
    {{"176", "144", "25", "a.yuv"}, true, 176, 144, true, 25, {"a.yuv"}, ""},
    {{"176", "144", "25", "a.yuv", "b.yuv", "c.yuv"},
     true,
     176,
     144,
     true,
     25,
     {"a.yuv", "b.yuv"},
     ""},
    {{" 42px", "7x", "2.5e1fps"}, true, 42, 7, true, 25, {}, ""}, // numbers begin the words
    // Every word a file when the first is an existing file.
    {{"a.yuv", "b.yuv"}, false, 0, 0, false, 0, {"a.yuv", "b.yuv"}, ""},
    {{"a.yuv", "-x"}, false, 0, 0, false, 0, {"a.yuv"}, ""},
    {{"a.yuv", "b.yuv", "c.yuv"}, false, 0, 0, false, 0, {"a.yuv", "b.yuv"}, ""},
    {{"a.yuv", "25"}, false, 0, 0, false, 0, {"a.yuv", "25"}, ""},
    // A size word in the width's place.
    {{"1920x1080", "a.yuv"}, true, 1920, 1080, false, 0, {"a.yuv"}, ""},
    {{"1920x1080", "a.yuv", "b.yuv"}, true, 1920, 1080, false, 0, {"a.yuv", "b.yuv"}, ""},
    {{"1920x1080", "50", "a.yuv", "b.yuv"}, true, 1920, 1080, true, 50, {"a.yuv", "b.yuv"}, ""},
    {{"1920X1080", "missing.yuv"}, true, 1920, 1080, false, 0, {"missing.yuv"}, ""},
    {{"1920x1080"}, true, 1920, 1080, false, 0, {}, ""},   // alone: the size, not a file
    {{"640x480"}, false, 0, 0, false, 0, {"640x480"}, ""}, // unless a file has that name
    {{"1920x1080", "25"}, true, 1920, 1080, true, 25, {}, ""},
    // Refused: a word that is not a number where one belongs.
    {{"abc", "144"}, false, 0, 0, false, 0, {}, "abc"},
    {{"missing.yuv", "b.yuv"}, false, 0, 0, false, 0, {}, "missing.yuv"},
    {{"clip.yuv", "-x"}, false, 0, 0, false, 0, {}, "clip.yuv"},
    {{"1920", "a.yuv"}, false, 0, 0, false, 0, {}, "a.yuv"},
    {{"1920", "1080", "a.yuv"}, false, 0, 0, false, 0, {}, "a.yuv"},
    {{"1920", "1080", "a.yuv", "b.yuv"}, false, 0, 0, false, 0, {}, "a.yuv"},
    {{"1920", "x1080"}, false, 0, 0, false, 0, {}, "x1080"},
    {{"1920x", "1080"}, true, 1920, 1080, false, 0, {}, ""}, // "1920x" begins with 1920
    // Rates up to 500, the largest the viewer plays and keeps; above it, refused.
    {{"176", "144", "500"}, true, 176, 144, true, 500, {}, ""},
    {{"1920x1080", "500", "a.yuv"}, true, 1920, 1080, true, 500, {"a.yuv"}, ""},
    {{"176", "144", "500.5"}, false, 0, 0, false, 0, {}, "500.5"},
    {{"176", "144", "600", "a.yuv"}, false, 0, 0, false, 0, {}, "600"},
    {{"176", "144", "1e400"}, false, 0, 0, false, 0, {}, "1e400"},
    {{"176", "144", "inf"}, false, 0, 0, false, 0, {}, "inf"},
    {{"1920x1080", "501", "a.yuv"}, false, 0, 0, false, 0, {}, "501"},
};

TEST(CommandLine, EveryFormAsStartUpTakesIt) {
    const std::set<std::string> existing{"a.yuv", "b.yuv", "640x480"};
    const auto exists = [&](const std::string& name) { return existing.count(name) > 0; };
    for (const Meaning& m : kMeanings) {
        SCOPED_TRACE(Bracketed(m.words));
        const StartupCommand command = ResolveCommandLine(Parse(m.words), exists);
        if (!m.refusedWord.empty()) {
            // Nothing of it is used: no size, no rate, no file; the message names the word and
            // the form expected.
            EXPECT_FALSE(command.hasSize);
            EXPECT_FALSE(command.hasRate);
            EXPECT_TRUE(command.files.empty());
            EXPECT_NE(command.error.find("\"" + m.refusedWord + "\""), std::string::npos)
                << command.error;
            EXPECT_NE(command.error.find("Expected: ostrand <width>"), std::string::npos)
                << command.error;
            EXPECT_EQ(command.error.find('\n'), std::string::npos); // one line
            continue;
        }
        EXPECT_EQ(command.error, "");
        EXPECT_EQ(command.hasSize, m.hasSize);
        if (m.hasSize) {
            EXPECT_EQ(command.width, m.width);
            EXPECT_EQ(command.height, m.height);
        }
        EXPECT_EQ(command.hasRate, m.hasRate);
        if (m.hasRate) {
            EXPECT_EQ(command.rate, m.rate);
        }
        EXPECT_EQ(command.files, m.files);
    }
}

TEST(CommandLine, TheMessagesNameTheWordAndTheForm) {
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(ResolveCommandLine(Parse({"clip.yuv", "a.yuv"}), none).error,
              "\"clip.yuv\" is neither a number for the width nor an existing file. Expected: "
              "ostrand <width> <height> [<framerate> [<file1> [<file2>]]], "
              "ostrand <width>x<height> [<framerate>] [<file1> [<file2>]], "
              "or ostrand <file1> [<file2>] with existing files.");
    EXPECT_EQ(ResolveCommandLine(Parse({"1920", "clip.yuv"}), none).error,
              "\"clip.yuv\" is not a number where the height belongs. Expected: "
              "ostrand <width> <height> [<framerate> [<file1> [<file2>]]].");
    EXPECT_EQ(ResolveCommandLine(Parse({"1920", "1080", "clip.yuv"}), none).error,
              "\"clip.yuv\" is not a number where the frame rate belongs. Expected: "
              "ostrand <width> <height> <framerate> <file1> [<file2>].");
    EXPECT_EQ(ResolveCommandLine(Parse({"1920", "1080", "600"}), none).error,
              "\"600\" is above the largest frame rate, 500. Expected: "
              "ostrand <width> <height> [<framerate> [<file1> [<file2>]]].");
    EXPECT_EQ(ResolveCommandLine(Parse({"1920x1080", "600"}), none).error,
              "\"600\" is above the largest frame rate, 500. Expected: "
              "ostrand <width>x<height> [<framerate>] [<file1> [<file2>]].");
}

TEST(CommandLine, ARefusedWordIsShownOnOneLine) {
    const auto none = [](const std::string&) { return false; };
    const std::string error = ResolveCommandLine(Parse({"a\nb\tc", "144"}), none).error;
    EXPECT_EQ(error.substr(0, 8), "\"a?b?c\" ");
}

TEST(CommandLine, SizeWords) {
    const struct {
        const char* word;
        bool size;
        int32_t width, height;
    } cases[] = {
        {"1920x1080", true, 1920, 1080}, {"16X9", true, 16, 9},  {"0x0", true, 0, 0},
        {"1920x", false, 0, 0},          {"x1080", false, 0, 0}, {"1920x1080p", false, 0, 0},
        {"19 20x10", false, 0, 0},       {"-5x5", false, 0, 0},  {"1920*1080", false, 0, 0},
        {"99999999999x1", false, 0, 0},  {"1x2x3", false, 0, 0}, {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        int32_t width = 0, height = 0;
        EXPECT_EQ(ParseSizeWord(c.word, width, height), c.size);
        if (c.size) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
}

// ParseCommandLine strips the switch character and marks the last argument, switch or not. Only
// "-" starts a switch: a leading "/" is the root of an absolute path.
TEST(CommandLine, ParamsAsTheParserHandsThemOn) {
    struct Recorder : CCommandLineInfo {
        void ParseParam(const char* param, BOOL isFlag, BOOL isLast) override {
            calls.push_back(std::string(param) + (isFlag ? " flag" : "") + (isLast ? " last" : ""));
        }
        std::vector<std::string> calls;
    } recorder;
    const char* argv[] = {"ostrand", "-x", "176", "/p", "//", ""};
    ParseCommandLine(6, argv, recorder);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"x flag", "176", "/p", "//", " last"}));
}

// The viewer's own switches are noted wherever they stand; every other switch is kept, as typed,
// for the warning. None of them moves a positional word.
TEST(CommandLine, SwitchesAreNotedAndSkipped) {
    struct Case {
        std::vector<std::string> words;
        bool help, version;
        std::vector<std::string> unknown;
    };
    const Case cases[] = {
        {{"--help"}, true, false, {}},
        {{"176", "-h", "144"}, true, false, {}},
        {{"--version"}, false, true, {}},
        {{"-help", "-version", "--h", "-H"}, false, false, {"-help", "-version", "--h", "-H"}},
        {{"-style", "176", "144", "25", "a.yuv"}, false, false, {"-style"}},
        {{"-reverse", "--fast", "-", "--"}, false, false, {"-reverse", "--fast", "-", "--"}},
        {{"--version", "--help", "-x"}, true, true, {"-x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Bracketed(c.words));
        const COstrandCommandLineInfo info = Parse(c.words);
        EXPECT_EQ(info.m_bShowHelp, c.help);
        EXPECT_EQ(info.m_bShowVersion, c.version);
        EXPECT_EQ(info.m_unknownSwitches, c.unknown);
    }
    const COstrandCommandLineInfo info = Parse({"-style", "176", "-reverse", "144", "25", "a.yuv"});
    EXPECT_EQ(info.m_nParamCount, 4);
    EXPECT_EQ(info.m_nParamWidth, 176);
    EXPECT_EQ(info.m_nParamHeight, 144);
    EXPECT_EQ(info.m_dParamFrameRate, 25.0);
    EXPECT_EQ(info.m_strParamFile1, "a.yuv");
}

// Under a user locale with a decimal comma the rate still reads with a point.
TEST(CommandLine, RateReadsInTheCLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (Debian: locales-all)";
    ASSERT_EQ(std::atof("29.97"), 29.0) << "the locale does not use a decimal comma";
    const COstrandCommandLineInfo info = Parse({"176", "144", "29.97", "a.yuv"});
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(info.m_dParamFrameRate, 29.97);
}

} // namespace
