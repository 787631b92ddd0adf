// How the samples of a raw video frame lie in a file: one small value, with the layout names that
// FFmpeg uses (`ffmpeg -pix_fmts`) as presets that convert to and from it.
//
// Every layout is a Y plane followed by its chroma, in one of three arrangements:
//   planar       separate U and V planes (yuv420p, yuv422p, yuv444p, yv12, the p10le forms)
//   interleaved  one plane of U,V pairs (nv12, nv21, p010le)
//   packed       Y and chroma in one plane, two pixels in four samples (yuyv422, uyvy422)
// or a Y plane alone (gray, gray10le). Samples deeper than 8 bits take one 16-bit word each.
//
// Odd sizes: a subsampled chroma plane holds ceil(W/2) samples per row and, in 4:2:0, ceil(H/2)
// rows, as every tool that writes these files stores them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class ChromaArrangement : uint8_t {
    None,        // luminance only; chroma is shown as neutral 128
    Planar,      // a U plane, then a V plane
    Interleaved, // one plane of U,V pairs
    Packed,      // Y0 U Y1 V (or U Y0 V Y1) for every two pixels, one plane
};

struct PixelLayout {
    uint8_t chromaShiftX = 1; // log2 of the horizontal chroma subsampling: 1 in 4:2:0 and 4:2:2
    uint8_t chromaShiftY = 1; // log2 of the vertical chroma subsampling: 1 in 4:2:0
    ChromaArrangement chroma = ChromaArrangement::Planar;
    uint8_t depth = 8;        // significant bits of a sample, 8 to 16
    bool bigEndian = false;   // byte order of a 16-bit word
    bool highBits = false;    // the bits lie at the top of the 16-bit word (p010le)
    bool vFirst = false;      // V before U (yv12, nv21)
    bool chromaFirst = false; // packed: U Y0 V Y1 (uyvy422) rather than Y0 U Y1 V

    bool operator==(const PixelLayout&) const = default;

    bool HasChroma() const { return chroma != ChromaArrangement::None; }
    int32_t SampleBytes() const { return depth > 8 ? 2 : 1; }
    uint32_t MaxSample() const { return (1u << depth) - 1; }
    // The file's frame is the 8-bit planar frame itself: nothing to unpack.
    bool IsPlanar8() const {
        return depth == 8 && !vFirst &&
               (chroma == ChromaArrangement::Planar || chroma == ChromaArrangement::None);
    }
};

// The two layouts of the "Enable 4:4:4" flag, and the default.
inline constexpr PixelLayout kYuv420p{};
inline constexpr PixelLayout kYuv444p{0, 0};

struct LayoutPreset {
    const char* name; // FFmpeg's name, or the common one (yv12)
    PixelLayout layout;
};

inline constexpr int kLayoutPresetCount = 16;

// The layouts offered by name, in the order menus list them.
std::span<const LayoutPreset> LayoutPresets();

// The layout of an FFmpeg name (case-insensitive): a preset, or any planar or luminance-only
// layout written the same way (yuv422p12le, gray16be).
std::optional<PixelLayout> LayoutFromName(std::string_view name);
// The FFmpeg name of a layout; empty for a layout no name describes.
std::string NameOfLayout(const PixelLayout& layout);
// "yuv420p, yuv422p, ..." for messages that list the known names.
std::string KnownLayoutNames();

// Where the samples of one plane lie in a frame, in bytes.
struct PlaneSpan {
    int32_t width = 0, height = 0; // samples of the plane
    int32_t offset = 0;            // of the first sample of the top row, from the frame's start
    int32_t step = 0;              // from one sample to the next in a row
    int32_t rowBytes = 0;          // from one row to the next
};

// The byte counts of a frame of one layout at one size.
struct LayoutGeometry {
    int32_t width = 0, height = 0;
    int32_t chromaWidth = 0, chromaHeight = 0; // samples of a chroma plane; 0 without chroma
    PlaneSpan planes[3];                       // Y, U, V as the file holds them
    int32_t frameBytes = 0;                    // bytes of a frame in the file
};

// The geometry of a width x height frame, or empty when a size is not positive or a byte count
// does not fit a signed 32-bit value; `reason` then says why, in words for the user.
std::optional<LayoutGeometry> ComputeLayoutGeometry(const PixelLayout& layout, int64_t width,
                                                    int64_t height, std::string* reason = nullptr);

// Samples of a subsampled dimension: rounded up.
constexpr int64_t ChromaSamples(int64_t samples, int shift) {
    return (samples + (int64_t{1} << shift) - 1) >> shift;
}
