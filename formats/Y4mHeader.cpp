/*
 * Turns the first bytes of a Y4M stream into a Y4mHeader, or into a message that says why it was
 * refused. ParseY4mHeader checks the magic, cuts out the header line and passes its
 * blank-separated fields one at a time to HeaderParser, which writes into the header and error
 * string it was given by reference. Sizes are worked out after the last field, because the layout
 * and both dimensions may come in any order. The first FRAME line is then measured, and its length
 * serves for the records that follow.
 */
#include "formats/Y4mHeader.h"

#include <array>
#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "YUV4MPEG2";
constexpr std::string_view kFrame = "FRAME";
// Larger frames than this are refused as absurd: 2^15 in each dimension already needs 2 GiB.
constexpr int64_t kLargestDimension = 1 << 15;

struct ColourTag {
    std::string_view tag;
    const char* layout;
};

// Tags are compared whole, so the order of entries does not matter. Several 4:2:0 tags share one
// layout, and the tag as written survives in colourSpace. Each layout name must be one that
// LayoutFromName knows, since ColourSpace uses its result without a check.
constexpr std::array kColourTags{
    ColourTag{"420jpeg", "yuv420p"},    ColourTag{"420paldv", "yuv420p"},
    ColourTag{"420mpeg2", "yuv420p"},   ColourTag{"420", "yuv420p"},
    ColourTag{"422", "yuv422p"},        ColourTag{"444", "yuv444p"},
    ColourTag{"mono", "gray"},          ColourTag{"420p9", "yuv420p9le"},
    ColourTag{"422p9", "yuv422p9le"},   ColourTag{"444p9", "yuv444p9le"},
    ColourTag{"420p10", "yuv420p10le"}, ColourTag{"422p10", "yuv422p10le"},
    ColourTag{"444p10", "yuv444p10le"}, ColourTag{"420p12", "yuv420p12le"},
    ColourTag{"422p12", "yuv422p12le"}, ColourTag{"444p12", "yuv444p12le"},
    ColourTag{"420p14", "yuv420p14le"}, ColourTag{"422p14", "yuv422p14le"},
    ColourTag{"444p14", "yuv444p14le"}, ColourTag{"420p16", "yuv420p16le"},
    ColourTag{"422p16", "yuv422p16le"}, ColourTag{"444p16", "yuv444p16le"},
    ColourTag{"mono9", "gray9le"},      ColourTag{"mono10", "gray10le"},
    ColourTag{"mono12", "gray12le"},    ColourTag{"mono14", "gray14le"},
    ColourTag{"mono16", "gray16le"},
};

// Makes text from the file fit for a message: at most 40 characters, with control and non-ASCII
// bytes shown as '?'.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40))
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > 40) out += "...";
    return out;
}

// Accepts plain digits that fill the whole text. from_chars would take a minus sign and stop
// quietly at the x of "12x", hence the sign test and the comparison of end; a number too large for
// int64_t comes back as an error.
bool ParseInt(std::string_view text, int64_t& value) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Reads "30000:1001" as 30000 and 1001, and leaves num and den untouched on failure. Zeros pass,
// so a caller that divides must test for them.
bool ParseRatio(std::string_view text, int32_t& num, int32_t& den) {
    const size_t colon = text.find(':');
    int64_t n = 0, d = 0;
    if (colon == std::string_view::npos || !ParseInt(text.substr(0, colon), n) ||
        !ParseInt(text.substr(colon + 1), d) || n > INT32_MAX || d > INT32_MAX)
        return false;
    num = int32_t(n);
    den = int32_t(d);
    return true;
}

// The line that starts `bytes`, without its newline; empty when no newline comes within `limit`.
std::optional<std::string_view> LineOf(std::span<const uint8_t> bytes, size_t limit) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // One byte more than limit is searched, so a line of exactly limit bytes still finds its
    // newline.
    const size_t newline = text.substr(0, limit + 1).find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    return text.substr(0, newline);
}

class HeaderParser {
public:
    HeaderParser(Y4mHeader& header, std::string& error) : m_h(header), m_error(error) {}

    // Handles one field, tag letter first; p must not be empty. A repeated field replaces the
    // earlier value, except that X fields add up.
    bool Parameter(std::string_view p) {
        const char tag = p[0];
        const std::string_view value = p.substr(1);
        switch (tag) {
        case 'W':
            return Dimension(value, m_h.width, "width", p);
        case 'H':
            return Dimension(value, m_h.height, "height", p);
        case 'F':
            if (!ParseRatio(value, m_h.rateNumerator, m_h.rateDenominator) ||
                m_h.rateDenominator == 0)
                return Fail("bad frame rate '" + Printable(p) + "'");
            return true;
        case 'I':
            if (value.size() != 1 ||
                std::string_view("ptbm?").find(value[0]) == std::string_view::npos)
                return Fail("unknown interlacing '" + Printable(p) + "'");
            m_h.interlacing = value[0];
            return true;
        case 'A':
            // Unlike the frame rate, a zero denominator is accepted here, because 0:0 stands for
            // an unknown ratio.
            if (!ParseRatio(value, m_h.aspectNumerator, m_h.aspectDenominator))
                return Fail("bad pixel aspect ratio '" + Printable(p) + "'");
            return true;
        case 'C':
            return ColourSpace(value, p);
        case 'X': {
            const size_t equals = p.find('=');
            // Cut from p and not from value, so the key keeps its X. Without '=' the whole field
            // becomes the key and the value is empty.
            m_h.extensions.emplace_back(std::string(p.substr(0, equals)),
                                        equals == std::string_view::npos
                                            ? std::string()
                                            : std::string(p.substr(equals + 1)));
            return true;
        }
        default:
            return Fail("unknown header field '" + Printable(p) + "'");
        }
    }

    bool Fail(std::string why) {
        m_error = std::move(why);
        return false;
    }

private:
    bool Dimension(std::string_view value, int32_t& out, const char* what, std::string_view p) {
        int64_t v = 0;
        // Refusing 0 here lets ParseY4mHeader take a width or height of 0 to mean that the field
        // was absent.
        if (!ParseInt(value, v) || v < 1 || v > kLargestDimension)
            return Fail(std::string("bad ") + what + " '" + Printable(p) + "'");
        out = int32_t(v);
        return true;
    }

    bool ColourSpace(std::string_view value, std::string_view p) {
        for (const ColourTag& c : kColourTags)
            if (value == c.tag) {
                m_h.layout = *LayoutFromName(c.layout);
                m_h.colourSpace = std::string(value);
                return true;
            }
        return Fail("unknown colour space '" + Printable(p) + "'");
    }

    Y4mHeader& m_h;
    std::string& m_error;
};

} // namespace

std::optional<std::string> Y4mHeader::Extension(std::string_view name) const {
    // If a tag occurs twice, the first one wins.
    for (const auto& [key, value] : extensions)
        if (key == name) return value;
    return std::nullopt;
}

bool LooksLikeY4m(std::span<const uint8_t> start) {
    const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
    // The byte after the magic must end the word, so a longer word that merely begins with it does
    // not match.
    return text.starts_with(kMagic) && text.size() > kMagic.size() &&
           (text[kMagic.size()] == ' ' || text[kMagic.size()] == '\n');
}

std::optional<Y4mHeader> ParseY4mHeader(std::span<const uint8_t> start, std::string* error) {
    std::string why;
    const auto refuse = [&](std::string text) -> std::optional<Y4mHeader> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (!LooksLikeY4m(start)) {
        const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
        // Bytes that are themselves a beginning of the magic, such as "YUV4" or none at all, count
        // as a stream cut short and not as another format.
        return refuse(kMagic.starts_with(text) ? "header cut short" : "not a YUV4MPEG2 stream");
    }
    const auto line = LineOf(start, kY4mMaxHeaderBytes);
    if (!line) {
        return refuse(start.size() > kY4mMaxHeaderBytes ? "header too long (no end of line)"
                                                        : "header cut short");
    }

    Y4mHeader h;
    HeaderParser parser(h, why);
    std::string_view rest = line->substr(kMagic.size());
    while (!rest.empty()) {
        const size_t blank = rest.find_first_not_of(' ');
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank);
        const size_t end = rest.find(' ');
        if (!parser.Parameter(rest.substr(0, end))) return refuse(why);
        // The remainder keeps its leading blank, which the next pass strips along with any further
        // ones. The npos case needs its own branch, as substr would throw on it.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (h.width == 0) return refuse("no width (W)");
    if (h.height == 0) return refuse("no height (H)");
    const auto geometry = ComputeLayoutGeometry(h.layout, h.width, h.height, &why);
    if (!geometry) return refuse("frame size too large");
    h.headerBytes = int32_t(line->size() + 1);
    h.frameBytes = geometry->frameBytes;

    // Stays within start, because the newline counted in headerBytes was found there.
    const auto frames = start.subspan(size_t(h.headerBytes));
    if (frames.empty()) {
        h.frameHeaderBytes = int32_t(kFrame.size() + 1);
        return h;
    }
    const auto frameLine = LineOf(frames, kY4mMaxHeaderBytes);
    if (!frameLine || !IsY4mFrameLine(frames.first(frameLine->size() + 1)))
        return refuse("no FRAME header after the stream header");
    h.frameHeaderBytes = int32_t(frameLine->size() + 1);
    return h;
}

bool IsY4mFrameLine(std::span<const uint8_t> line) {
    const std::string_view text(reinterpret_cast<const char*>(line.data()), line.size());
    // The prefix test comes first and also ensures that back() has a character to read.
    if (!text.starts_with(kFrame) || text.back() != '\n') return false;
    if (text.size() == kFrame.size() + 1) return true;
    // A newline before the last byte means the real line is shorter than the given length, so the
    // samples would not start where expected.
    return text[kFrame.size()] == ' ' &&
           text.substr(0, text.size() - 1).find('\n') == std::string_view::npos;
}
