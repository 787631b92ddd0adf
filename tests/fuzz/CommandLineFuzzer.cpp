// Random argument lists through the viewer's command-line parse. The input is split at NUL bytes
// into the words after the program's name. Whatever the words, the parse counts exactly the words
// that are not switches and stores each field from the word at its position; what start-up makes
// of them is the described form wherever numbers stand in the numbers' places, and a refused
// command line uses nothing and says so in one line.
#include "FuzzCheck.h"

#include "app/CommandLineForms.h"
#include "app/OstrandCommandLineInfo.h"
#include "platform/CNumbers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxWords = 64;

// Each word in an allocation of exactly its length and terminator, so a read past its end is
// caught.
std::vector<std::unique_ptr<char[]>> SplitWords(const uint8_t* data, size_t size) {
    std::vector<std::unique_ptr<char[]>> words;
    size_t start = 0;
    for (size_t i = 0; i <= size && words.size() < kMaxWords; ++i) {
        if (i < size && data[i] != 0) continue;
        auto word = std::make_unique<char[]>(i - start + 1);
        std::memcpy(word.get(), data + start, i - start);
        words.push_back(std::move(word));
        start = i + 1;
    }
    return words;
}

bool IsSwitch(const char* word) {
    return word[0] == '-';
}

bool SameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto words = SplitWords(data, size);
    std::vector<const char*> argv{"ostrand"};
    for (const auto& w : words)
        argv.push_back(w.get());
    const int argc = static_cast<int>(argv.size());

    COstrandCommandLineInfo info;
    ParseCommandLine(argc, argv.data(), info);

    // The words that are not switches, in order, and whether the first of them ended the list.
    std::vector<std::string> positional;
    bool firstIsLast = false;
    for (int i = 1; i < argc; ++i) {
        if (IsSwitch(argv[i])) continue;
        positional.emplace_back(argv[i]);
        if (positional.size() == 1) firstIsLast = i == argc - 1;
    }
    const size_t n = positional.size();
    const bool singleFile = n == 1 && firstIsLast;

    FUZZ_CHECK(info.m_nParamCount == static_cast<int32_t>(n));
    FUZZ_CHECK(info.m_nParamWidth == (n >= 1 && !singleFile ? CAtoi(positional[0].c_str()) : 0));
    FUZZ_CHECK(info.m_nParamHeight == (n >= 2 ? CAtoi(positional[1].c_str()) : 0));
    if (n >= 3) FUZZ_CHECK(SameDouble(info.m_dParamFrameRate, CAtof(positional[2].c_str())));
    const std::string file1 = singleFile ? positional[0] : n >= 4 ? positional[3] : std::string();
    FUZZ_CHECK(info.m_strParamFile1 == file1);
    FUZZ_CHECK(info.m_strParamFile2 == (n >= 5 ? positional[4] : std::string()));

    // Names ending in ".yuv" stand for existing files.
    const auto exists = [](const std::string& name) { return name.ends_with(".yuv"); };
    const StartupCommand command = ResolveCommandLine(info, exists);
    FUZZ_CHECK(command.files.size() <= 2);
    if (!command.error.empty()) {
        FUZZ_CHECK(!command.hasSize && !command.hasRate && command.files.empty());
        FUZZ_CHECK(command.error.find('\n') == std::string::npos);
        FUZZ_CHECK(command.error.find("Expected: ostrand ") != std::string::npos);
        return 0;
    }
    FUZZ_CHECK(!command.hasRate || !(command.rate > 500.0)); // a larger one is refused
    // Numbers in every number's place, and no size word: exactly the described form.
    int32_t w = 0, h = 0;
    const auto integer = [&](size_t i) { return ScanInt(positional[i].c_str()).has_value(); };
    const bool numbers = n >= 2 && integer(0) && integer(1) &&
                         (n < 3 || ScanDouble(positional[2].c_str()).has_value()) &&
                         !ParseSizeWord(positional[0], w, h);
    if (numbers) {
        FUZZ_CHECK(command.hasSize && command.width == info.m_nParamWidth &&
                   command.height == info.m_nParamHeight);
        FUZZ_CHECK(command.hasRate == (n >= 3));
        if (n >= 3) FUZZ_CHECK(SameDouble(command.rate, info.m_dParamFrameRate));
        FUZZ_CHECK(command.files.size() == (n >= 5 ? 2u : n >= 4 ? 1u : 0u));
    }
    return 0;
}
