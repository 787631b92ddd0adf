/*
 * Reads a frame size, a rate and a pixel layout out of a file name, and puts the result into words
 * for the user. The name is split into lower-case words, and each word goes to the size, rate and
 * layout readers in turn until one accepts it; words none accepts are searched for WIDTHxHEIGHT
 * groups. The findings gather in one Reading, where a later rate or layout replaces an earlier one
 * while sizes are all kept. Only after the last word are they merged into the guess.
 */
#include "formats/SizeFromName.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// Both limits are inclusive: 16384 and 1000 are still accepted.
constexpr int32_t kLargestDimension = 16384;
constexpr double kLargestRate = 1000.0;

struct SizeWord {
    std::string_view word;
    int32_t width, height;
};

// No entry is a prefix of another, so at most one can match the start of a word and their order
// does not matter. Entries must be lower case, as WordsOf makes the words.
constexpr std::array kSizeWords{
    SizeWord{"2160p", 3840, 2160}, SizeWord{"1080p", 1920, 1080}, SizeWord{"720p", 1280, 720},
    SizeWord{"576p", 720, 576},    SizeWord{"480p", 720, 480},    SizeWord{"4cif", 704, 576},
    SizeWord{"cif", 352, 288},     SizeWord{"qcif", 176, 144},    SizeWord{"sif", 352, 240},
};

// Names of layouts that files carry besides FFmpeg's own.
struct LayoutWord {
    std::string_view word;
    const char* layout;
};

// Each layout here must be a name that LayoutFromName knows; otherwise ReadLayoutWord would accept
// the word and leave the layout empty.
constexpr std::array kLayoutWords{
    LayoutWord{"i420", "yuv420p"}, LayoutWord{"iyuv", "yuv420p"}, LayoutWord{"yuy2", "yuyv422"},
    LayoutWord{"yuyv", "yuyv422"}, LayoutWord{"uyvy", "uyvy422"}, LayoutWord{"p010", "p010le"},
    LayoutWord{"y8", "gray"},
};

bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "foreman_352x288.yuv" gives "foreman", "352x288" and "yuv": the dot has a digit on one side
// only, so it separates. Runs of separators produce no empty words.
std::vector<std::string> WordsOf(std::string_view name) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool innerDot = c == '.' && i > 0 && i + 1 < name.size() && IsDigit(name[i - 1]) &&
                              IsDigit(name[i + 1]);
        if (IsAlnum(c) || innerDot) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has an unspecified value, so it is cleared before the next word is
        // gathered.
        word.clear();
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// A whole decimal number ("50", "29.97"), positive and sane.
std::optional<double> RateOf(std::string_view text) {
    // Requiring a digit at both ends keeps out forms that from_chars would take, such as "inf",
    // "-5" and "5.".
    if (text.empty() || !IsDigit(text.front()) || !IsDigit(text.back())) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text makes the word no rate: "10le" must not be read as 10.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!(value > 0.0) || value > kLargestRate) return std::nullopt;
    return value;
}

std::optional<int32_t> DimensionOf(std::string_view digits) {
    // Five digits at most keep the value within int32_t, so the from_chars result needs no check.
    // Callers pass digits only. Refusing a leading zero also keeps "0x10" from being taken as a
    // size.
    if (digits.empty() || digits.size() > 5 || digits.front() == '0') return std::nullopt;
    int32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value < 1 || value > kLargestDimension) return std::nullopt;
    return value;
}

// Every WIDTHxHEIGHT group of a word, in order.
void SizeGroupsOf(std::string_view word, std::vector<FrameSizeGuess>& sizes) {
    for (size_t x = word.find('x'); x != std::string_view::npos; x = word.find('x', x + 1)) {
        // Grows outward from the x over the digits on each side, so "clip352x288p" still yields
        // 352x288. In "hex10" the left side is empty and DimensionOf refuses it.
        size_t begin = x, end = x + 1;
        while (begin > 0 && IsDigit(word[begin - 1]))
            --begin;
        while (end < word.size() && IsDigit(word[end]))
            ++end;
        const auto w = DimensionOf(word.substr(begin, x - begin));
        const auto h = DimensionOf(word.substr(x + 1, end - x - 1));
        if (w && h) sizes.push_back({*w, *h});
    }
}

// What the words seen so far have told. The sizes stay in name order, because the last one is
// chosen at the end.
struct Reading {
    std::vector<FrameSizeGuess> sizes;
    double rate = 0.0;
    std::optional<PixelLayout> named;
    int subsampling = 0; // 420, 422, 444 or 0
    int depth = 0;       // 8, 10, 12, 16 or 0
};

bool ReadSizeWord(std::string_view word, Reading& r) {
    for (const SizeWord& s : kSizeWords) {
        if (!word.starts_with(s.word)) continue;
        const std::string_view rest = word.substr(s.word.size());
        // Only the words ending in p may carry a rate: "1080p50" gives 1920x1080 at 50, while
        // "cif50" is not accepted.
        if (!rest.empty() && !(s.word.back() == 'p' && RateOf(rest))) continue;
        r.sizes.push_back({s.width, s.height});
        if (!rest.empty()) r.rate = *RateOf(rest);
        return true;
    }
    return false;
}

bool ReadRateWord(std::string_view word, Reading& r) {
    for (std::string_view unit : {"fps", "hz"}) {
        if (!word.ends_with(unit)) continue;
        // A bare "fps" leaves an empty number, which RateOf refuses, so the word passes on to the
        // next reader.
        if (const auto rate = RateOf(word.substr(0, word.size() - unit.size()))) {
            r.rate = *rate;
            return true;
        }
    }
    return false;
}

bool ReadLayoutWord(const std::string& word, Reading& r) {
    for (const LayoutWord& l : kLayoutWords)
        if (word == l.word) {
            r.named = LayoutFromName(l.layout);
            return true;
        }
    // The shortest names LayoutFromName accepts have four characters, so shorter words need no
    // lookup.
    if (word.size() > 3) {
        if (const auto layout = LayoutFromName(word)) {
            r.named = layout;
            return true;
        }
    }
    for (int s : {420, 422, 444})
        if (word == std::to_string(s)) {
            r.subsampling = s;
            return true;
        }
    for (int d : {8, 10, 12, 16})
        if (word == std::to_string(d) + "bit") {
            r.depth = d;
            return true;
        }
    return false;
}

// A named layout wins over loose numbers. Otherwise the numbers are joined into a name, with 420
// as the default: "444" and "12bit", in either order, become "yuv444p12le". A depth of 8 adds no
// suffix.
std::optional<PixelLayout> CombinedLayout(const Reading& r) {
    if (r.named) return r.named;
    if (!r.subsampling && !r.depth) return std::nullopt;
    std::string name = "yuv" + std::to_string(r.subsampling ? r.subsampling : 420) + "p";
    if (r.depth > 8) name += std::to_string(r.depth) + "le";
    return LayoutFromName(name);
}

std::string SizeText(const FrameSizeGuess& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

} // namespace

NameGuess GuessFromFileName(std::string_view fileName) {
    const size_t slash = fileName.rfind('/');
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    Reading r;
    for (const std::string& word : WordsOf(fileName)) {
        // The order of the calls is the order of precedence: the first reader to accept a word
        // ends its reading, and the group search sees only words that all three refused.
        if (ReadSizeWord(word, r) || ReadRateWord(word, r) || ReadLayoutWord(word, r)) continue;
        SizeGroupsOf(word, r.sizes);
    }
    NameGuess guess;
    if (!r.sizes.empty()) {
        guess.size = r.sizes.back();
        // Each differing size overwrites the one before, so the latest of them remains.
        // "clip_1920x1080_cif" gives 352x288 with 1920x1080 as the other; "cif_352x288" names one
        // size twice and gives no other.
        for (const FrameSizeGuess& s : r.sizes)
            if (!(s == *guess.size)) guess.otherSize = s;
    }
    guess.framesPerSecond = r.rate;
    guess.layout = CombinedLayout(r);
    return guess;
}

std::string FormatRate(double framesPerSecond) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", framesPerSecond);
    std::string s = text;
    // Zeros go first, then the bare point: "29.970" becomes "29.97" and "50.000" becomes "50." and
    // then "50". The point stops the loop, so the zero of "50" itself is kept.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string DescribeNameGuess(const NameGuess& guess, bool sizeUsed, bool rateUsed,
                              bool layoutUsed) {
    std::vector<std::string> parts;
    if (sizeUsed && guess.size) parts.push_back("size " + SizeText(*guess.size));
    if (rateUsed && guess.framesPerSecond > 0.0)
        parts.push_back(FormatRate(guess.framesPerSecond) + " fps");
    if (layoutUsed && guess.layout) parts.push_back("format " + NameOfLayout(*guess.layout));
    if (parts.empty()) return {};
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined with "and", the ones before it with commas: "size 352x288, 50
        // fps and format nv12".
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    // The text is not empty here, since at least one part was added. A leading digit, as in "50
    // fps", is left unchanged by toupper.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text += " from the file name";
    if (sizeUsed && guess.otherSize)
        text += " (it also names " + SizeText(*guess.otherSize) + "; the last size is used)";
    return text;
}
