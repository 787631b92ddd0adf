// ostrand-sample: writes a raw planar YUV clip whose frames differ visibly, for trying the viewer
// and for tests. Every frame shows colour bars, a moving stripe band, a bouncing square and its
// own frame number (counted from 1, as the viewer counts).
#include "engine/FrameGeometry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitWriteError = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: ostrand-sample [--444] WIDTH HEIGHT FRAMES OUTPUT\n"
    "Writes FRAMES frames of WIDTH x HEIGHT raw planar YUV to the file OUTPUT: 4:2:0 by\n"
    "default, 4:4:4 with --444. Each frame shows colour bars, moving stripes, a bouncing\n"
    "square and its frame number.\n";

struct Options {
    bool b444 = false;
    int32_t width = 0, height = 0, frames = 0;
    std::string output;
};

struct Rgb {
    int r, g, b;
};

// 75% colour bars: white, yellow, cyan, green, magenta, red, blue.
constexpr Rgb kBars[] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                         {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};

// 5 x 7 digits, one row a byte, the leftmost column in bit 4.
constexpr uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kCellWidth = 6;

// A position that runs from 0 to `range` and back, one step per unit of t.
int Bounce(int64_t t, int range) {
    if (range <= 0) return 0;
    const int64_t period = 2 * int64_t(range);
    const int64_t p = t % period;
    return static_cast<int>(p <= range ? p : period - p);
}

// What one frame shows, as a colour for every pixel of the picture (top row first).
class FramePicture {
public:
    FramePicture(int32_t width, int32_t height, int32_t index)
        : m_width(width), m_height(height), m_index(index) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d", index + 1);
        m_text = text;
        m_scale = std::max(1, std::min(width / 56, height / 32));
        m_square = std::max(2, std::min(width, height) / 6);
        // The square starts in the middle and bounces off the edges.
        m_squareX = Bounce(int64_t(index) * 5 + (width - m_square) / 2, width - m_square);
        m_squareY = Bounce(int64_t(index) * 3 + (height - m_square) / 2, height - m_square);
    }

    Rgb At(int32_t x, int32_t y) const {
        if (const auto digit = NumberAt(x, y)) return *digit;
        if (x >= m_squareX && x < m_squareX + m_square && y >= m_squareY &&
            y < m_squareY + m_square)
            return {255, 160, 32};
        if (y < m_height * 2 / 3) return kBars[int64_t(x) * 7 / m_width];
        // Diagonal stripes that move four pixels to the left per frame.
        const int phase = static_cast<int>((int64_t(x) + y + 4 * int64_t(m_index)) % 32);
        const int level = 16 + 7 * phase;
        return {level, level, level};
    }

private:
    // White digits on a black box in the top-left corner, one glyph unit of margin around them.
    std::optional<Rgb> NumberAt(int32_t x, int32_t y) const {
        const int32_t ux = x / m_scale, uy = y / m_scale; // glyph units
        const int32_t boxWidth = 1 + int32_t(m_text.size()) * kCellWidth;
        if (ux >= boxWidth || uy >= 1 + kGlyphHeight + 1) return std::nullopt;
        const int32_t cx = ux - 1, cy = uy - 1;
        const int32_t cell = cx / kCellWidth, column = cx % kCellWidth;
        if (cx >= 0 && cy >= 0 && cy < kGlyphHeight && column < kGlyphWidth) {
            const uint8_t row = kDigits[m_text[size_t(cell)] - '0'][cy];
            if (row & (0x10 >> column)) return Rgb{235, 235, 235};
        }
        return Rgb{0, 0, 0};
    }

    int32_t m_width, m_height, m_index;
    std::string m_text;
    int m_scale, m_square, m_squareX, m_squareY;
};

uint8_t Byte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The inverse of the viewer's conversion: Y unscaled, U and V centred on 128.
int LumaOf(Rgb c) {
    return (77 * c.r + 150 * c.g + 29 * c.b + 128) >> 8;
}
uint8_t UOf(Rgb c) {
    return Byte(128 + (((c.b - LumaOf(c)) * 126 + 128) >> 8));
}
uint8_t VOf(Rgb c) {
    return Byte(128 + (((c.r - LumaOf(c)) * 225 + 128) >> 8));
}

// Fills `frame` (g.frameBytes bytes) with frame number index + 1.
void RenderFrame(const FrameGeometry& g, bool b444, int32_t index, std::vector<uint8_t>& frame) {
    const FramePicture picture(g.width, g.height, index);
    const int32_t w = g.width, h = g.height;
    std::fill(frame.begin(), frame.end(), uint8_t(128));
    uint8_t* y = frame.data();
    uint8_t* u = y + g.lumaBytes;
    uint8_t* v = u + g.chromaBytes;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; ++x) {
            const Rgb c = picture.At(x, row);
            const size_t i = size_t(row) * size_t(w) + size_t(x);
            y[i] = Byte(LumaOf(c));
            if (b444) {
                u[i] = UOf(c);
                v[i] = VOf(c);
            }
        }
    if (b444) return;
    // 4:2:0: chroma row j serves picture rows 2j and 2j + 1, sample i columns 2i and 2i + 1;
    // odd sizes have rounded-up planes.
    const int32_t stride = g.chromaStride;
    const int32_t rows = stride > 0 ? g.chromaBytes / stride : 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t j = 0; j < stride; ++j) {
            const Rgb c = picture.At(2 * j, 2 * r);
            u[size_t(r) * size_t(stride) + size_t(j)] = UOf(c);
            v[size_t(r) * size_t(stride) + size_t(j)] = VOf(c);
        }
}

std::optional<int32_t> PositiveNumber(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "ostrand-sample: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// Parses the arguments into `options`; returns an exit code when the program should stop.
std::optional<int> ParseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--444")
            options.b444 = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option " + std::string(arg));
        else
            words.push_back(arg);
    }
    if (words.size() != 4) return UsageError("expected WIDTH HEIGHT FRAMES OUTPUT");
    const char* names[] = {"WIDTH", "HEIGHT", "FRAMES"};
    int32_t* values[] = {&options.width, &options.height, &options.frames};
    for (int i = 0; i < 3; ++i) {
        const auto value = PositiveNumber(words[size_t(i)]);
        if (!value)
            return UsageError(std::string(names[i]) + " must be a whole number from 1 to " +
                              std::to_string(INT32_MAX) + ", not \"" +
                              std::string(words[size_t(i)]) + "\"");
        *values[i] = *value;
    }
    options.output = words[3];
    return std::nullopt;
}

int WriteClip(const Options& options, const FrameGeometry& g) {
    std::FILE* out = std::fopen(options.output.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "ostrand-sample: cannot create %s: %s\n", options.output.c_str(),
                     std::strerror(errno));
        return kExitWriteError;
    }
    std::vector<uint8_t> frame(size_t(g.frameBytes));
    for (int32_t i = 0; i < options.frames; ++i) {
        RenderFrame(g, options.b444, i, frame);
        if (std::fwrite(frame.data(), 1, frame.size(), out) != frame.size()) {
            const int error = errno;
            std::fclose(out);
            std::remove(options.output.c_str());
            std::fprintf(stderr, "ostrand-sample: cannot write %s: %s\n", options.output.c_str(),
                         std::strerror(error));
            return kExitWriteError;
        }
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "ostrand-sample: cannot write %s: %s\n", options.output.c_str(),
                     std::strerror(errno));
        std::remove(options.output.c_str());
        return kExitWriteError;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const auto exitCode = ParseArguments(argc, argv, options)) return *exitCode;
    std::string reason;
    const auto g =
        ComputeFrameGeometry(options.width, options.height, options.b444, false, &reason);
    if (!g) return UsageError(reason);
    return WriteClip(options, *g);
}
