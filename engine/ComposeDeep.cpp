#include "engine/ComposeDeep.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

inline uint8_t Limit(int32_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v);
}

// The samples of one picture and the tables that convert them, native or 8-bit.
class PictureReader {
public:
    PictureReader(const FrameSamples& s, ColourChoice colour) : m_s(s) {
        m_deep = ComposesDeep(s, colour);
        m_colour = m_deep ? &DeepConversionOf(colour, s.layout.depth) : &ConversionOf(colour);
        if (m_deep) {
            m_shiftX = s.chromaWidth > 0 ? s.layout.chromaShiftX : 0;
            m_shiftY = s.chromaHeight > 0 ? s.layout.chromaShiftY : 0;
        } else {
            m_shiftX = s.shownChromaWidth < s.width ? 1 : 0;
            m_shiftY = s.shownChromaHeight < s.height ? 1 : 0;
        }
        m_neutral = m_deep ? int32_t(1) << (s.layout.depth - 1) : 128;
        m_hasChroma = !m_deep || s.chromaWidth > 0;
    }

    const ColourConversion& Colour() const { return *m_colour; }

    int32_t Y(int32_t x, int32_t row) const { return Sample(0, x, row); }
    // The stand-in for Y in chrominance only: the middle of the range of samples.
    int32_t NeutralY() const { return m_neutral; }

    // The fixed-point contributions of the chroma at a pixel: red, green, blue.
    std::array<int32_t, 3> Chroma(int32_t x, int32_t row) const {
        if (!m_hasChroma) return {0, 0, 0};
        const int32_t cx = x >> m_shiftX, cy = row >> m_shiftY;
        const int32_t u = Sample(1, cx, cy), v = Sample(2, cx, cy);
        const ColourConversion& c = *m_colour;
        return {c.vToR[v], c.uToG[u] + c.vToG[v], c.uToB[u]};
    }

private:
    int32_t Sample(int plane, int32_t x, int32_t row) const {
        if (m_deep) return m_s.native[plane][ptrdiff_t(row) * m_s.nativeStride[plane] + x];
        return m_s.shown[plane][ptrdiff_t(row) * m_s.shownStride[plane] + x];
    }

    const FrameSamples& m_s;
    const ColourConversion* m_colour = nullptr;
    bool m_deep = false, m_hasChroma = true;
    int32_t m_shiftX = 0, m_shiftY = 0, m_neutral = 128;
};

// The unlimited colour sums of one pixel, in fixed point: red, green, blue.
std::array<int32_t, 3> SumsOf(const PictureReader& p, int32_t x, int32_t row, bool showY,
                              bool showUV) {
    const ColourConversion& c = p.Colour();
    const int32_t luma = c.luma[showY ? p.Y(x, row) : p.NeutralY()];
    if (!showUV) return {luma, luma, luma};
    const std::array<int32_t, 3> k = p.Chroma(x, row);
    return {luma + k[0], luma + k[1], luma + k[2]};
}

int32_t Whole(const ColourConversion& c, int32_t fixed) {
    return (fixed + c.round) >> c.fractionBits;
}

void PutPicture(uint8_t* out, const PictureReader& p, int32_t row, int32_t width, bool showY,
                bool showUV) {
    const ColourConversion& c = p.Colour();
    for (int32_t x = 0; x < width; ++x) {
        const std::array<int32_t, 3> s = SumsOf(p, x, row, showY, showUV);
        out[3 * x] = Limit(Whole(c, s[2]));
        out[3 * x + 1] = Limit(Whole(c, s[1]));
        out[3 * x + 2] = Limit(Whole(c, s[0]));
    }
}

// Chrominance-only deltas leave Y out, as the 8-bit composition does.
void PutDelta(uint8_t* out, const PictureReader& p, const PictureReader& d, int32_t row,
              int32_t width, const DeepComposeInput& in) {
    const ColourConversion& c = p.Colour();
    const int32_t scale = 1 << in.shift;
    for (int32_t x = 0; x < width; ++x) {
        std::array<int32_t, 3> sp = SumsOf(p, x, row, in.showY, in.showUV);
        std::array<int32_t, 3> sd = SumsOf(d, x, row, in.showY, in.showUV);
        for (int i = 0; i < 3; ++i)
            out[3 * x + 2 - i] = Limit(Whole(c, sp[size_t(i)] - sd[size_t(i)]) * scale + 128);
    }
}

} // namespace

bool ComposesDeep(const FrameSamples& samples, ColourChoice colour) {
    return samples && samples.native[0] && samples.layout.depth > 8 &&
           InfoOf(colour).standard.has_value();
}

const ColourConversion& DeepConversionOf(ColourChoice colour, int32_t depth) {
    static std::mutex lock;
    static std::unique_ptr<DeepConversion> made[kColourChoiceCount][17];
    const std::scoped_lock hold(lock);
    std::unique_ptr<DeepConversion>& slot = made[size_t(colour)][std::clamp(depth, 9, 16)];
    if (!slot) slot = std::make_unique<DeepConversion>(*InfoOf(colour).standard, depth);
    return slot->conversion();
}

void ComposeDeep(const DeepComposeInput& in) {
    const int32_t width = in.primary.width, height = in.primary.height;
    if (!in.showY && !in.showUV) {
        const int32_t pictures = in.dual ? 2 : 1;
        for (int32_t k = 0; k < height; ++k)
            std::memset(in.bits + ptrdiff_t(in.rowPitch) * k, 0, 3 * size_t(width) * pictures);
        return;
    }
    const PictureReader primary(in.primary, in.colour);
    const std::optional<PictureReader> dual =
        in.dual ? std::optional<PictureReader>(std::in_place, in.dual, in.colour) : std::nullopt;
    for (int32_t k = 0; k < height; ++k) {
        // Bitmap row k shows picture row H - 1 - k.
        const int32_t row = height - 1 - k;
        uint8_t* out = in.bits + ptrdiff_t(in.rowPitch) * k;
        PutPicture(out, primary, row, width, in.showY, in.showUV);
        if (!dual) continue;
        if (in.delta)
            PutDelta(out + 3 * width, primary, *dual, row, width, in);
        else
            PutPicture(out + 3 * width, *dual, row, width, in.showY, in.showUV);
    }
}
