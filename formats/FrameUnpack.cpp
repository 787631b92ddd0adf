#include "formats/FrameUnpack.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// How a stored sample becomes its native value and its shown byte.
struct SampleRule {
    int32_t down = 0;      // right shift of the stored word (p010le: 6)
    uint32_t max = 255;    // values above are limited to it
    int32_t toByte = 0;    // d - 8
    uint32_t rounding = 0; // 2^(d-9), or 0 for 8 bits
};

SampleRule RuleOf(const PixelLayout& layout) {
    SampleRule rule;
    rule.down = layout.highBits ? 16 - layout.depth : 0;
    rule.max = layout.MaxSample();
    rule.toByte = layout.depth - 8;
    rule.rounding = layout.depth > 8 ? 1u << (layout.depth - 9) : 0;
    return rule;
}

// One row of one plane: n stored samples kStep samples apart, each shown kRepeat times (the last
// one fewer when `shown` is odd), and kept as a native value when `native` is set.
template <int kBytes, bool kBigEndian, int kStep, int kRepeat>
void ConvertRow(const uint8_t* __restrict src, int32_t n, const SampleRule& rule,
                uint8_t* __restrict out, int32_t shown, uint16_t* __restrict native) {
    // Local copies: the compiler need not reload them after every store.
    const int32_t down = rule.down, toByteShift = rule.toByte;
    const uint32_t max = rule.max, rounding = rule.rounding;
    const auto value = [&](int32_t i) -> uint32_t {
        const uint8_t* s = src + ptrdiff_t(i) * kStep * kBytes;
        if constexpr (kBytes == 1) {
            return s[0];
        } else {
            const uint32_t word =
                kBigEndian ? (uint32_t(s[0]) << 8 | s[1]) : (uint32_t(s[1]) << 8 | s[0]);
            return std::min(word >> down, max);
        }
    };
    const auto toByte = [&](uint32_t v) -> uint8_t {
        if constexpr (kBytes == 1)
            return static_cast<uint8_t>(v);
        else
            return static_cast<uint8_t>(std::min<uint32_t>(255, (v + rounding) >> toByteShift));
    };
    const int32_t whole = shown / kRepeat; // samples shown kRepeat times
    const auto run = [&](auto keepNative) {
        for (int32_t i = 0; i < whole; ++i) {
            const uint32_t v = value(i);
            if constexpr (decltype(keepNative)::value) native[i] = static_cast<uint16_t>(v);
            const uint8_t b = toByte(v);
            for (int j = 0; j < kRepeat; ++j)
                out[i * kRepeat + j] = b;
        }
        for (int32_t i = whole; i < n; ++i) {
            const uint32_t v = value(i);
            if constexpr (decltype(keepNative)::value) native[i] = static_cast<uint16_t>(v);
            for (int32_t j = i * kRepeat; j < shown; ++j)
                out[j] = toByte(v);
        }
    };
    if (native)
        run(std::true_type{});
    else
        run(std::false_type{});
}

using RowFunction = void (*)(const uint8_t*, int32_t, const SampleRule&, uint8_t*, int32_t,
                             uint16_t*);

template <int kBytes, bool kBigEndian, int kRepeat> RowFunction RowFor(int32_t stepSamples) {
    switch (stepSamples) {
    case 1:
        return ConvertRow<kBytes, kBigEndian, 1, kRepeat>;
    case 2:
        return ConvertRow<kBytes, kBigEndian, 2, kRepeat>;
    default:
        return ConvertRow<kBytes, kBigEndian, 4, kRepeat>;
    }
}

template <int kRepeat> RowFunction RowFor(const PixelLayout& layout, int32_t stepBytes) {
    const int32_t bytes = layout.SampleBytes();
    if (bytes == 1) return RowFor<1, false, kRepeat>(stepBytes);
    return layout.bigEndian ? RowFor<2, true, kRepeat>(stepBytes / 2)
                            : RowFor<2, false, kRepeat>(stepBytes / 2);
}

} // namespace

std::optional<PlanarGeometry> ComputePlanarGeometry(int32_t width, int32_t height, bool b444) {
    if (width < 1 || height < 1) return std::nullopt;
    PlanarGeometry g;
    g.width = width;
    g.height = height;
    g.b444 = b444;
    const int64_t luma = int64_t(width) * height;
    const int64_t cw = b444 ? width : ChromaSamples(width, 1);
    const int64_t ch = b444 ? height : ChromaSamples(height, 1);
    const int64_t frame = luma + 2 * cw * ch;
    if (frame > INT32_MAX) return std::nullopt;
    g.lumaBytes = static_cast<int32_t>(luma);
    g.chromaWidth = static_cast<int32_t>(cw);
    g.chromaHeight = static_cast<int32_t>(ch);
    g.chromaBytes = static_cast<int32_t>(cw * ch);
    g.frameBytes = static_cast<int32_t>(frame);
    return g;
}

bool ReadsAsShown(const PixelLayout& layout, bool shown444) {
    if (!layout.IsPlanar8()) return false;
    if (!layout.HasChroma()) return !shown444;
    const bool is444 = layout.chromaShiftX == 0 && layout.chromaShiftY == 0;
    const bool is420 = layout.chromaShiftX == 1 && layout.chromaShiftY == 1;
    return shown444 ? is444 : is420;
}

void UnpackFrame(const PixelLayout& layout, const LayoutGeometry& geometry, const uint8_t* frame,
                 const UnpackTarget& target) {
    const SampleRule rule = RuleOf(layout);
    const PlanarGeometry& shown = target.geometry;
    const int planes = layout.HasChroma() ? 3 : 1;
    ptrdiff_t nativeOffset = 0;
    for (int p = 0; p < planes; ++p) {
        const PlaneSpan& span = geometry.planes[p];
        const bool chroma = p > 0;
        // A 4:2:0 or 4:2:2 sample covers two shown columns, a 4:2:0 one two shown rows, when the
        // shown frame is 4:4:4.
        const int columns = chroma && shown.b444 && layout.chromaShiftX ? 2 : 1;
        const int rows = chroma && shown.b444 && layout.chromaShiftY ? 2 : 1;
        const int32_t shownWidth = chroma ? shown.chromaWidth : shown.width;
        const int32_t shownHeight = chroma ? shown.chromaHeight : shown.height;
        uint8_t* out =
            target.shown + (chroma ? shown.lumaBytes + (p - 1) * ptrdiff_t(shown.chromaBytes) : 0);
        uint16_t* native = target.native ? target.native + nativeOffset : nullptr;
        nativeOffset += ptrdiff_t(span.width) * span.height;

        const RowFunction row =
            columns == 2 ? RowFor<2>(layout, span.step) : RowFor<1>(layout, span.step);
        const bool copy = layout.SampleBytes() == 1 && span.step == 1 && columns == 1;
        for (int32_t r = 0; r < span.height; ++r) {
            const uint8_t* src = frame + span.offset + ptrdiff_t(r) * span.rowBytes;
            uint8_t* first = out + ptrdiff_t(r) * rows * shownWidth;
            if (r * rows >= shownHeight) break;
            if (copy)
                std::memcpy(first, src, size_t(shownWidth));
            else
                row(src, span.width, rule, first, shownWidth,
                    native ? native + ptrdiff_t(r) * span.width : nullptr);
            if (rows == 2 && r * 2 + 1 < shownHeight)
                std::memcpy(first + shownWidth, first, size_t(shownWidth));
        }
    }
}

void FillNativeBlack(const PixelLayout& layout, const LayoutGeometry& geometry, uint16_t* native) {
    const size_t luma = size_t(geometry.width) * size_t(geometry.height);
    std::fill_n(native, luma, uint16_t{0});
    const size_t chroma = 2 * size_t(geometry.chromaWidth) * size_t(geometry.chromaHeight);
    std::fill_n(native + luma, chroma, static_cast<uint16_t>(1u << (layout.depth - 1)));
}
