#include "app/OstrandCommandLineInfo.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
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
        std::string words;
        for (const std::string& w : f.words)
            words += "[" + w + "]";
        SCOPED_TRACE(words);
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
        std::string words;
        for (const std::string& w : c.words)
            words += "[" + w + "]";
        SCOPED_TRACE(words);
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
