/*
 * Converts between pixel layouts and their names, and works out where the samples of each plane
 * lie in a frame of a given size. Both name directions search one constant preset table first,
 * then fall back to taking a name apart or building one from its parts. The geometry code uses no
 * names: it checks the size and the layout, counts bytes in 64 bits, and narrows to 32 bits only
 * once the whole frame is known to fit. No state is kept between calls.
 */
#include "formats/PixelLayout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace {

using enum ChromaArrangement;

constexpr PixelLayout PlanarYuv(uint8_t sx, uint8_t sy, uint8_t depth = 8) {
    return PixelLayout{sx, sy, Planar, depth};
}

// Searched from the top by both name lookups, so a layout listed twice would always get the first
// name. The braces fill PixelLayout by position: after the depth come bigEndian, highBits, vFirst
// and chromaFirst, so reordering those fields would silently change yv12, nv21, uyvy422 and
// p010le.
constexpr std::array kPresets{
    LayoutPreset{"yuv420p", kYuv420p},
    LayoutPreset{"yuv422p", PlanarYuv(1, 0)},
    LayoutPreset{"yuv444p", kYuv444p},
    LayoutPreset{"gray", PixelLayout{0, 0, None}},
    LayoutPreset{"yv12", PixelLayout{1, 1, Planar, 8, false, false, true}},
    LayoutPreset{"nv12", PixelLayout{1, 1, Interleaved}},
    LayoutPreset{"nv21", PixelLayout{1, 1, Interleaved, 8, false, false, true}},
    LayoutPreset{"yuyv422", PixelLayout{1, 0, Packed}},
    LayoutPreset{"uyvy422", PixelLayout{1, 0, Packed, 8, false, false, false, true}},
    LayoutPreset{"yuv420p10le", PlanarYuv(1, 1, 10)},
    LayoutPreset{"yuv422p10le", PlanarYuv(1, 0, 10)},
    LayoutPreset{"yuv444p10le", PlanarYuv(0, 0, 10)},
    LayoutPreset{"yuv420p12le", PlanarYuv(1, 1, 12)},
    LayoutPreset{"yuv420p16le", PlanarYuv(1, 1, 16)},
    LayoutPreset{"gray10le", PixelLayout{0, 0, None, 10}},
    LayoutPreset{"p010le", PixelLayout{1, 1, Interleaved, 10, false, true}},
};

// Ties the count in the header to the table: adding a preset means changing both.
static_assert(kPresets.size() == kLayoutPresetCount);

// The cast to unsigned char matters: std::tolower is undefined for a negative value, which a plain
// char above 127 may be.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

const char* SubsamplingName(const PixelLayout& l) {
    if (l.chromaShiftX == 1 && l.chromaShiftY == 1) return "420";
    if (l.chromaShiftX == 1 && l.chromaShiftY == 0) return "422";
    if (l.chromaShiftX == 0 && l.chromaShiftY == 0) return "444";
    // For example shifts 0 and 1 (4:4:0); GenericName then gives no name.
    return nullptr;
}

// The planar and luminance-only names FFmpeg builds from their parts: yuv422p12le, gray16be.
std::string GenericName(const PixelLayout& l) {
    // The built names have no place for these three flags. Leaving them out of the name would make
    // it read back as a different layout.
    if (l.highBits || l.vFirst || l.chromaFirst) return {};
    std::string name;
    if (l.chroma == None) {
        // GenericLayout reads "gray" as shifts 0 and 0, so other shifts would not survive the
        // round trip.
        if (l.chromaShiftX || l.chromaShiftY) return {};
        name = "gray";
    } else if (l.chroma == Planar) {
        const char* subsampling = SubsamplingName(l);
        if (!subsampling) return {};
        name = std::string("yuv") + subsampling + "p";
    } else {
        return {};
    }
    // An 8-bit name has no byte order suffix, so a layout marked big-endian gets no name rather
    // than one that reads back as little-endian.
    if (l.depth == 8) return l.bigEndian ? std::string{} : name;
    if (l.depth < 9 || l.depth > 16) return {};
    return name + std::to_string(l.depth) + (l.bigEndian ? "be" : "le");
}

// The inverse of GenericName, expecting lower case. It strips the prefix and reads what remains as
// depth and byte order: "yuv422p12le" leaves "12le", giving depth 12, little-endian.
std::optional<PixelLayout> GenericLayout(const std::string& name) {
    PixelLayout l;
    std::string_view rest(name);
    if (rest.starts_with("gray")) {
        l = PixelLayout{0, 0, None};
        rest.remove_prefix(4);
    } else if (rest.starts_with("yuv") && rest.size() >= 7 && rest[6] == 'p') {
        const std::string_view subsampling = rest.substr(3, 3);
        if (subsampling == "420")
            l = PlanarYuv(1, 1);
        else if (subsampling == "422")
            l = PlanarYuv(1, 0);
        else if (subsampling == "444")
            l = PlanarYuv(0, 0);
        else
            return std::nullopt;
        rest.remove_prefix(7);
    } else {
        return std::nullopt;
    }
    if (rest.empty()) return l;
    // A suffix needs at least one digit before the two letters of the byte order, so "grayle" is
    // refused.
    if (rest.size() < 3) return std::nullopt;
    const std::string_view order = rest.substr(rest.size() - 2);
    if (order != "le" && order != "be") return std::nullopt;
    const std::string_view digits = rest.substr(0, rest.size() - 2);
    if (digits.size() != 1 && digits.size() != 2) return std::nullopt;
    int depth = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        depth = depth * 10 + (c - '0');
    }
    // A depth of 8 is written without a suffix, so "gray8le" is refused here.
    if (depth < 9 || depth > 16) return std::nullopt;
    l.depth = static_cast<uint8_t>(depth);
    l.bigEndian = order == "be";
    return l;
}

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const LayoutPreset> LayoutPresets() {
    return kPresets;
}

std::optional<PixelLayout> LayoutFromName(std::string_view name) {
    const std::string lower = Lower(name);
    for (const LayoutPreset& preset : kPresets)
        if (lower == preset.name) return preset.layout;
    return GenericLayout(lower);
}

// The presets come first because names such as yv12 and nv12 exist only there; GenericName refuses
// those layouts.
std::string NameOfLayout(const PixelLayout& layout) {
    for (const LayoutPreset& preset : kPresets)
        if (preset.layout == layout) return preset.name;
    return GenericName(layout);
}

std::string KnownLayoutNames() {
    std::string names;
    for (const LayoutPreset& preset : kPresets) {
        if (!names.empty()) names += ", ";
        names += preset.name;
    }
    return names;
}

std::optional<LayoutGeometry> ComputeLayoutGeometry(const PixelLayout& layout, int64_t width,
                                                    int64_t height, std::string* reason) {
    // Writes the reason only on a refusal and only if the caller passed a string; on success that
    // string is left as it was.
    auto refuse = [&](std::string why) -> std::optional<LayoutGeometry> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    const auto size = [&] { return std::to_string(width) + "x" + std::to_string(height); };
    if (width < 1 || height < 1) return refuse("The frame size " + size() + " is not positive.");
    // Bounding each side first keeps width * height below 2^62, so the product cannot overflow
    // int64_t.
    if (width > INT32_MAX || height > INT32_MAX)
        return refuse("The frame size " + size() + " is too large.");
    // Packed layouts must be 4:2:2, because the packed branch below places one U and one V for
    // every two pixels of a row.
    if (layout.depth < 8 || layout.depth > 16 || layout.chromaShiftX > 1 ||
        layout.chromaShiftY > 1 ||
        (layout.chroma == ChromaArrangement::Packed &&
         (layout.chromaShiftX != 1 || layout.chromaShiftY != 0)))
        return refuse("The pixel layout is not one the viewer can read.");

    const int64_t bytes = layout.SampleBytes();
    const bool chroma = layout.HasChroma();
    // Without chroma the shifts are ignored and both counts stay 0. Otherwise an odd size rounds
    // up: width 5 with shift 1 gives 3.
    const int64_t cw = chroma ? ChromaSamples(width, layout.chromaShiftX) : 0;
    const int64_t ch = chroma ? ChromaSamples(height, layout.chromaShiftY) : 0;
    // Each count below is at most four times the pixel count in samples of two bytes.
    if (width * height > INT32_MAX) return refuse("The frame size " + size() + " is too large.");

    // Holds the spans in 64 bits until the frame total has been checked. The order is Y, U, V
    // whatever the file's order is, and the chroma entries stay zero for a luminance-only layout.
    struct Span64 {
        int64_t width, height, offset, step, rowBytes;
    } spans[3]{};
    int64_t frameBytes = 0;
    if (layout.chroma == ChromaArrangement::Packed) {
        // Width 5 at 8 bits has cw = 3, so a row takes 12 bytes: the last pixel still occupies a
        // full group of four samples.
        const int64_t rowBytes = 2 * cw * 2 * bytes; // two samples per pixel, pairs rounded up
        const int64_t y = layout.chromaFirst ? bytes : 0, c = layout.chromaFirst ? 0 : bytes;
        // At 8 bits yuyv422 has Y at 0, U at 1 and V at 3; uyvy422 has Y at 1, U at 0 and V at 2.
        const int64_t u = c, v = c + 2 * bytes;
        spans[0] = {width, height, y, 2 * bytes, rowBytes};
        spans[1] = {cw, height, layout.vFirst ? v : u, 4 * bytes, rowBytes};
        spans[2] = {cw, height, layout.vFirst ? u : v, 4 * bytes, rowBytes};
        frameBytes = rowBytes * height;
    } else {
        const int64_t lumaBytes = width * height * bytes;
        spans[0] = {width, height, 0, bytes, width * bytes};
        frameBytes = lumaBytes;
        if (layout.chroma == ChromaArrangement::Planar) {
            const int64_t planeBytes = cw * ch * bytes;
            // A 5x3 yuv420p frame has 15 luma bytes and chroma planes of 3x2, so the first starts
            // at 15, the second at 21, and the frame ends at 27. With vFirst the two offsets trade
            // places.
            const int64_t first = lumaBytes, second = lumaBytes + planeBytes;
            spans[1] = {cw, ch, layout.vFirst ? second : first, bytes, cw * bytes};
            spans[2] = {cw, ch, layout.vFirst ? first : second, bytes, cw * bytes};
            frameBytes += 2 * planeBytes;
        } else if (layout.chroma == ChromaArrangement::Interleaved) {
            // Both chroma spans share the same rows and differ only by one sample in their offset:
            // for 5x3 nv12, U starts at 15, V at 16, and a row takes 6 bytes.
            const int64_t rowBytes = 2 * cw * bytes;
            const int64_t u = lumaBytes + (layout.vFirst ? bytes : 0);
            const int64_t v = lumaBytes + (layout.vFirst ? 0 : bytes);
            spans[1] = {cw, ch, u, 2 * bytes, rowBytes};
            spans[2] = {cw, ch, v, 2 * bytes, rowBytes};
            frameBytes += rowBytes * ch;
        }
    }
    // The pixel count alone does not settle this: 40000x40000 is 1.6 billion pixels and passes the
    // earlier check, but in yuv420p it needs 2.4 billion bytes.
    if (frameBytes > INT32_MAX)
        return refuse("The frame size " + size() + " is too large: a frame would exceed 2 GiB.");

    // The narrowing casts lose nothing, since no offset, row or plane dimension exceeds
    // frameBytes, which has just been checked.
    LayoutGeometry g;
    g.width = static_cast<int32_t>(width);
    g.height = static_cast<int32_t>(height);
    g.chromaWidth = static_cast<int32_t>(cw);
    g.chromaHeight = static_cast<int32_t>(ch);
    for (int p = 0; p < 3; ++p)
        g.planes[p] = {static_cast<int32_t>(spans[p].width), static_cast<int32_t>(spans[p].height),
                       static_cast<int32_t>(spans[p].offset), static_cast<int32_t>(spans[p].step),
                       static_cast<int32_t>(spans[p].rowBytes)};
    g.frameBytes = static_cast<int32_t>(frameBytes);
    return g;
}
