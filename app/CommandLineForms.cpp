#include "app/CommandLineForms.h"

#include "platform/CNumbers.h"
#include "window/FrameRateRange.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr char kNumbersForm[] = "ostrand <width> <height> [<framerate> [<file1> [<file2>]]]";
constexpr char kFilesForm[] =
    "ostrand <width> <height> [<framerate> [<file1> [<file2>]]], "
    "ostrand <width>x<height> [<framerate>] [<file1> [<file2>]], or ostrand <file1> [<file2>] "
    "with existing files";
constexpr char kSizeWordForm[] = "ostrand <width>x<height> [<framerate>] [<file1> [<file2>]]";
constexpr char kRateForm[] = "ostrand <width> <height> <framerate> <file1> [<file2>]";

// A number begins the word, as the described reading takes it ("42px" is 42).
bool BeginsWithInteger(const std::string& word) {
    return ScanInt(word.c_str()).has_value();
}
bool BeginsWithRate(const std::string& word) {
    return ScanDouble(word.c_str()).has_value();
}

// The word as the message shows it: a control character inside would break the one line.
std::string Shown(const std::string& word) {
    std::string shown = word;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}

StartupCommand Refused(const std::string& word, const std::string& problem, const char* form) {
    StartupCommand command;
    command.error = "\"" + Shown(word) + "\" " + problem + ". Expected: " + form + ".";
    return command;
}

std::vector<std::string> FirstTwo(const std::vector<std::string>& words, size_t from) {
    std::vector<std::string> files;
    for (size_t i = from; i < words.size() && files.size() < 2; ++i)
        files.push_back(words[i]);
    return files;
}

// 1920x1080, then an optional rate, then up to two files.
StartupCommand SizeWordForm(const std::vector<std::string>& words, int32_t width, int32_t height) {
    StartupCommand command;
    command.hasSize = true;
    command.width = width;
    command.height = height;
    size_t next = 1;
    if (next < words.size() && BeginsWithRate(words[next])) {
        command.hasRate = true;
        command.rate = CAtof(words[next].c_str());
        ++next;
    }
    command.files = FirstTwo(words, next);
    return command;
}

// The described forms, exactly as the described fields give them.
StartupCommand DescribedForm(const COstrandCommandLineInfo& info) {
    StartupCommand command;
    const int32_t n = info.m_nParamCount;
    if (n >= 2) {
        command.hasSize = true;
        command.width = info.m_nParamWidth;
        command.height = info.m_nParamHeight;
    }
    if (n >= 3) {
        command.hasRate = true;
        command.rate = info.m_dParamFrameRate;
    }
    if (n >= 4 || n == 1) command.files.push_back(info.m_strParamFile1);
    if (n >= 5) command.files.push_back(info.m_strParamFile2);
    return command;
}

// A rate beyond the largest the viewer plays would be stored and then dropped for the default at
// the next start, so it is refused as a word out of place is. (A rate that is no number at all,
// such as "nan", is taken as the default rate by start-up, as it always was.)
StartupCommand RefuseRateAboveRange(StartupCommand command, const std::string& word,
                                    const char* form) {
    if (!command.hasRate || !(command.rate > kLargestFrameRate)) return command;
    return Refused(word, "is above the largest frame rate, 500", form);
}

} // namespace

bool ParseSizeWord(const std::string& word, int32_t& width, int32_t& height) {
    const size_t x = word.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= word.size()) return false;
    const auto digits = [](const char* first, const char* last, int32_t& value) {
        if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return false;
        const auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last;
    };
    const char* text = word.data();
    return digits(text, text + x, width) && digits(text + x + 1, text + word.size(), height);
}

StartupCommand ResolveCommandLine(const COstrandCommandLineInfo& info,
                                  const std::function<bool(const std::string&)>& fileExists) {
    const std::vector<std::string>& words = info.m_positionalWords;
    if (words.empty()) return DescribedForm(info);
    const std::string& first = words.front();
    int32_t width = 0, height = 0;

    // One word alone is a file name, as it always was; a size word that names no file is the size.
    if (info.m_nParamCount == 1 && info.m_bFirstWordLast) {
        if (ParseSizeWord(first, width, height) && !fileExists(first))
            return SizeWordForm(words, width, height); // alone: no rate
        return DescribedForm(info);
    }

    if (!BeginsWithInteger(first)) {
        if (!fileExists(first))
            return Refused(first, "is neither a number for the width nor an existing file",
                           kFilesForm);
        StartupCommand command;
        command.files = FirstTwo(words, 0);
        return command;
    }
    if (ParseSizeWord(first, width, height))
        return RefuseRateAboveRange(SizeWordForm(words, width, height),
                                    words.size() > 1 ? words[1] : std::string(), kSizeWordForm);
    if (words.size() >= 2 && !BeginsWithInteger(words[1]))
        return Refused(words[1], "is not a number where the height belongs", kNumbersForm);
    if (words.size() >= 3 && !BeginsWithRate(words[2]))
        return Refused(words[2], "is not a number where the frame rate belongs", kRateForm);
    return RefuseRateAboveRange(DescribedForm(info), words.size() > 2 ? words[2] : std::string(),
                                kNumbersForm);
}
