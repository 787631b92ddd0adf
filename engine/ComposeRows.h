// The row walk shared by the vector compositions. A kernel K converts whole blocks of
// K::kBlock pixels; the pixels left over at the end of a row go through a block of scratch copies,
// so that nothing outside the frame buffers and the bitmap row is read or written. In 4:2:0 the
// two bitmap rows that share a chroma row are converted together, so that the chroma work is done
// once for both.
//
// A kernel provides, for n a multiple of kBlock (chroma pointers advance n / 2 samples in 4:2:0),
// with the conversion's tables computed by the formulas of its form:
//   template <Paint, ConversionForm, bool k444, int N>
//   static void Picture(const ColourConversion&, const Band<N>&, uint8_t* const (&out)[N],
//                       int32_t n);
//   template <Paint, ConversionForm, bool k444, int N>
//   static void Delta(const ColourConversion&, const Band<N>& p, const Band<N>& d, int32_t shift,
//                     uint8_t* const (&out)[N], int32_t n);
#pragma once

#include "engine/Compose.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace compose {

enum class Paint { Colour, Luma, Chroma };

// N bitmap rows of one frame that share their chroma samples.
template <int N> struct Band {
    const uint8_t* y[N];
    const uint8_t* u;
    const uint8_t* v;
};

// Shuffle masks that spread 16 bytes per channel into 48 bytes of blue, green, red: byte i of
// output part `part` takes pixel (16 * part + i) / 3 of channel (16 * part + i) % 3; a channel of
// -1 takes the pixel for every byte (a grey picture). Paired vectors hold the even pixels in their
// first 8 bytes and the odd ones in their last 8, as packing even and odd 16-bit halves leaves
// them.
constexpr std::array<int8_t, 16> SpreadMask(int part, int channel, bool paired) {
    std::array<int8_t, 16> mask{};
    for (int i = 0; i < 16; ++i) {
        const int byte = 16 * part + i;
        const int pixel = byte / 3;
        const int index = paired ? (pixel & 1) * 8 + pixel / 2 : pixel;
        const bool taken = channel < 0 || byte % 3 == channel;
        mask[i] = taken ? static_cast<int8_t>(index) : int8_t(-128);
    }
    return mask;
}

// A spread mask for a vector of `Bytes` bytes: the same 16-byte mask in every 128-bit lane.
template <int Bytes> using LaneMaskBytes = std::array<int8_t, Bytes>;

template <int Bytes> constexpr LaneMaskBytes<Bytes> LaneMask(int part, int channel, bool paired) {
    const std::array<int8_t, 16> lane = SpreadMask(part, channel, paired);
    LaneMaskBytes<Bytes> mask{};
    for (int i = 0; i < Bytes; ++i)
        mask[i] = lane[i % 16];
    return mask;
}

// The masks of the three output parts for blue, green and red, paired.
template <int Bytes>
inline constexpr LaneMaskBytes<Bytes> kBgrMasks[3][3] = {
    {LaneMask<Bytes>(0, 0, true), LaneMask<Bytes>(0, 1, true), LaneMask<Bytes>(0, 2, true)},
    {LaneMask<Bytes>(1, 0, true), LaneMask<Bytes>(1, 1, true), LaneMask<Bytes>(1, 2, true)},
    {LaneMask<Bytes>(2, 0, true), LaneMask<Bytes>(2, 1, true), LaneMask<Bytes>(2, 2, true)},
};

// The masks of the three output parts for a grey picture, in row order and paired.
template <int Bytes>
inline constexpr LaneMaskBytes<Bytes> kGreyMasks[2][3] = {
    {LaneMask<Bytes>(0, -1, false), LaneMask<Bytes>(1, -1, false), LaneMask<Bytes>(2, -1, false)},
    {LaneMask<Bytes>(0, -1, true), LaneMask<Bytes>(1, -1, true), LaneMask<Bytes>(2, -1, true)},
};

template <class K> class RowWalker {
public:
    static constexpr int32_t kBlock = K::kBlock;
    static_assert(kBlock % 2 == 0, "4:2:0 pairs must not straddle blocks");

    explicit RowWalker(const ComposeInput& in)
        : m_in(in), m_colour(*in.colour), m_body(in.width - int32_t(TailPixels())),
          m_shift(std::clamp<int32_t>(in.shift, 0, kMaxDeltaShift)) {}

    template <Paint P, ConversionForm C, bool k444> void Run() const {
        constexpr int kShared = k444 || P == Paint::Luma ? 1 : 2;
        const ComposeRowRange rows = RowsOf(m_in);
        int32_t k = rows.begin;
        // Bitmap rows k and k + 1 share a chroma row when k + H is even (with an odd height the
        // bottom picture row has one of its own): a band that starts on the second row of a pair
        // converts that row alone.
        if (kShared == 2 && (k + (m_in.height & 1)) % 2 != 0 && k < rows.end)
            Rows<P, C, k444, 1>(k++);
        for (; k + kShared <= rows.end; k += kShared)
            Rows<P, C, k444, kShared>(k);
        // A band may end inside a pair.
        if (k < rows.end) Rows<P, C, k444, 1>(k);
    }

private:
    template <Paint P, ConversionForm C, bool k444, int N> void Rows(int32_t k) const {
        uint8_t* out[N];
        for (int r = 0; r < N; ++r)
            out[r] = m_in.bits + ptrdiff_t(m_in.rowPitch) * (k + r);
        const Band<N> primary = BandOf<k444, N>(m_in.frame, k);
        Picture<P, C, k444, N>(primary, out);
        if (!m_in.dualFrame) return;
        for (int r = 0; r < N; ++r)
            out[r] += 3 * ptrdiff_t(m_in.width);
        const Band<N> dual = BandOf<k444, N>(m_in.dualFrame, k);
        if (m_in.delta)
            Delta<P, C, k444, N>(primary, dual, out);
        else
            Picture<P, C, k444, N>(dual, out);
    }

    // Bitmap row k is picture row H - 1 - k; the rows of a band share one chroma row.
    template <bool k444, int N> Band<N> BandOf(const uint8_t* frame, int32_t k) const {
        const int32_t chromaRow = k444 ? k : ChromaRowFromEnd(m_in, k);
        const uint8_t* u = frame + m_in.lumaBytes;
        const uint8_t* v = u + m_in.chromaBytes;
        const ptrdiff_t chromaBack = ptrdiff_t(m_in.chromaStride) * (1 + chromaRow);
        Band<N> band;
        for (int r = 0; r < N; ++r)
            band.y[r] = frame + m_in.lumaBytes - ptrdiff_t(m_in.lumaStride) * (1 + k + r);
        band.u = u + m_in.chromaBytes - chromaBack;
        band.v = v + m_in.chromaBytes - chromaBack;
        return band;
    }

    // The samples of the last, partial block of a band's rows; bytes past the rows stay 0.
    template <int N> struct Tail {
        uint8_t y[N][kBlock] = {};
        uint8_t u[kBlock] = {};
        uint8_t v[kBlock] = {};
        Band<N> band() const {
            Band<N> b;
            for (int r = 0; r < N; ++r)
                b.y[r] = y[r];
            b.u = u;
            b.v = v;
            return b;
        }
    };

    // The bitmap bytes of a tail, copied to the rows once converted.
    template <int N> struct TailPixelsOut {
        uint8_t bytes[N][3 * kBlock];
        uint8_t* out[N];
        TailPixelsOut() {
            for (int r = 0; r < N; ++r)
                out[r] = bytes[r];
        }
    };

    // The pixels of a row after the last whole block.
    size_t TailPixels() const { return uint32_t(m_in.width) % kBlock; }

    // In 4:2:0 with an odd width the last column takes the last sample of its chroma row, which
    // covers it alone; a chroma row without samples is neutral: 128 adds nothing in any table.
    template <Paint P, ConversionForm C, bool k444, int N>
    void FillTail(const Band<N>& band, Tail<N>& tail) const {
        const size_t n = TailPixels();
        if (P != Paint::Chroma)
            for (int r = 0; r < N; ++r)
                std::memcpy(tail.y[r], band.y[r] + m_body, n);
        if (P == Paint::Luma) return;
        if (k444) {
            std::memcpy(tail.u, band.u + m_body, n);
            std::memcpy(tail.v, band.v + m_body, n);
            return;
        }
        const int32_t samples = m_in.chromaStride;
        for (int32_t i = 0, j = m_body / 2; i < int32_t(n + 1) / 2; ++i, ++j) {
            const int32_t from = j < samples ? j : samples - 1;
            tail.u[i] = from >= 0 ? band.u[from] : 128;
            tail.v[i] = from >= 0 ? band.v[from] : 128;
        }
    }

    template <int N> void CopyTail(const TailPixelsOut<N>& pixels, uint8_t* const (&out)[N]) const {
        for (int r = 0; r < N; ++r)
            std::memcpy(out[r] + 3 * ptrdiff_t(m_body), pixels.bytes[r], 3 * TailPixels());
    }

    template <Paint P, ConversionForm C, bool k444, int N>
    void Picture(const Band<N>& band, uint8_t* const (&out)[N]) const {
        if (m_body > 0) K::template Picture<P, C, k444, N>(m_colour, band, out, m_body);
        if (TailPixels() == 0) return;
        Tail<N> tail;
        FillTail<P, C, k444, N>(band, tail);
        TailPixelsOut<N> pixels;
        K::template Picture<P, C, k444, N>(m_colour, tail.band(), pixels.out, kBlock);
        CopyTail<N>(pixels, out);
    }

    template <Paint P, ConversionForm C, bool k444, int N>
    void Delta(const Band<N>& primary, const Band<N>& dual, uint8_t* const (&out)[N]) const {
        if (m_body > 0)
            K::template Delta<P, C, k444, N>(m_colour, primary, dual, m_shift, out, m_body);
        if (TailPixels() == 0) return;
        Tail<N> p, d;
        FillTail<P, C, k444, N>(primary, p);
        FillTail<P, C, k444, N>(dual, d);
        TailPixelsOut<N> pixels;
        K::template Delta<P, C, k444, N>(m_colour, p.band(), d.band(), m_shift, pixels.out, kBlock);
        CopyTail<N>(pixels, out);
    }

    const ComposeInput& m_in;
    const ColourConversion& m_colour;
    const int32_t m_body;  // the pixels of a row that whole blocks cover
    const int32_t m_shift; // the kernels' 16-bit arithmetic holds shifts up to kMaxDeltaShift
};

template <class K, ConversionForm C> void ComposeRowsIn(const ComposeInput& in) {
    const RowWalker<K> walker(in);
    // A grey picture in limited range scales Y; Y as stored needs no conversion at all.
    constexpr ConversionForm kGrey =
        C == ConversionForm::Limited ? ConversionForm::Limited : ConversionForm::Builtin;
    if (!in.showUV)
        walker.template Run<Paint::Luma, kGrey, false>();
    else if (in.showY)
        in.b444 ? walker.template Run<Paint::Colour, C, true>()
                : walker.template Run<Paint::Colour, C, false>();
    else
        in.b444 ? walker.template Run<Paint::Chroma, C, true>()
                : walker.template Run<Paint::Chroma, C, false>();
}

// A whole composition with kernel K.
template <class K> void ComposeRows(const ComposeInput& in) {
    if (!in.showY && !in.showUV) {
        ClearRows(in);
        return;
    }
    switch (in.colour->form) {
    case ConversionForm::Builtin:
        return ComposeRowsIn<K, ConversionForm::Builtin>(in);
    case ConversionForm::Full:
        return ComposeRowsIn<K, ConversionForm::Full>(in);
    case ConversionForm::Limited:
        return ComposeRowsIn<K, ConversionForm::Limited>(in);
    }
}

} // namespace compose
