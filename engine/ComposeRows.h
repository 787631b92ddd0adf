// The row walk shared by the vector compositions, of 8-bit frames and of the native samples of
// deep ones. A kernel K converts whole blocks of K::kBlock pixels; the pixels left over at the end
// of a row go through a block of scratch copies, so that nothing outside the frame buffers and the
// bitmap row is read or written. Where two bitmap rows share a chroma row (4:2:0) they are
// converted together, so that the chroma work is done once for both.
//
// A kernel provides, for samples of type K::Sample and n a multiple of kBlock (chroma pointers
// advance n / 2 samples unless k444, where every pixel has its own), with the conversion's tables
// computed by the formulas of its form:
//   template <Paint, ConversionForm, bool k444, int N>
//   static void Picture(const ColourConversion&, const Band<N, Sample>&,
//                       uint8_t* const (&out)[N], int32_t n);
//   template <Paint, ConversionForm, bool k444, int N>
//   static void Delta(const ColourConversion&, const Band<N, Sample>& p,
//                     const Band<N, Sample>& d, int32_t shift, uint8_t* const (&out)[N],
//                     int32_t n);
#pragma once

#include "engine/Compose.h"
#include "engine/NativeCompose.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace compose {

enum class Paint { Colour, Luma, Chroma };

// N bitmap rows of one frame that share their chroma samples, of 8 bits or deeper.
template <int N, class T = uint8_t> struct Band {
    const T* y[N];
    const T* u;
    const T* v;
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

// The masks of the three output parts for blue, green and red, in row order and paired.
template <int Bytes, bool Paired>
inline constexpr LaneMaskBytes<Bytes> kBgrMasks[3][3] = {
    {LaneMask<Bytes>(0, 0, Paired), LaneMask<Bytes>(0, 1, Paired), LaneMask<Bytes>(0, 2, Paired)},
    {LaneMask<Bytes>(1, 0, Paired), LaneMask<Bytes>(1, 1, Paired), LaneMask<Bytes>(1, 2, Paired)},
    {LaneMask<Bytes>(2, 0, Paired), LaneMask<Bytes>(2, 1, Paired), LaneMask<Bytes>(2, 2, Paired)},
};

// The masks of the three output parts for a grey picture, in row order and paired.
template <int Bytes>
inline constexpr LaneMaskBytes<Bytes> kGreyMasks[2][3] = {
    {LaneMask<Bytes>(0, -1, false), LaneMask<Bytes>(1, -1, false), LaneMask<Bytes>(2, -1, false)},
    {LaneMask<Bytes>(0, -1, true), LaneMask<Bytes>(1, -1, true), LaneMask<Bytes>(2, -1, true)},
};

// Where the rows of the 8-bit frames lie: the shown frames of a composition, bottom-up.
class ShownFrames {
public:
    using Sample = uint8_t;
    explicit ShownFrames(const ComposeInput& in) : m_in(in) {}

    int32_t Width() const { return m_in.width; }
    int32_t Height() const { return m_in.height; }
    ComposeRowRange Rows() const { return RowsOf(m_in); }
    const ColourConversion& Colour() const { return *m_in.colour; }
    uint8_t* BitmapRow(int32_t k) const { return m_in.bits + ptrdiff_t(m_in.rowPitch) * k; }
    bool HasDual() const { return m_in.dualFrame != nullptr; }
    bool IsDelta() const { return m_in.delta; }
    int32_t Shift() const { return m_in.shift; }
    // The samples of a chroma row (0 when a row of width 1 in 4:2:0 has none), and the sample
    // that stands in for them.
    int32_t ChromaSamples() const { return m_in.chromaStride; }
    static constexpr Sample kNeutral = 128;

    // Bitmap row k is picture row H - 1 - k; the rows of a band share one chroma row.
    template <bool k444, int N> Band<N> BandOf(bool dual, int32_t k) const {
        const uint8_t* frame = dual ? m_in.dualFrame : m_in.frame;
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

private:
    const ComposeInput& m_in;
};

// Where the rows of the native samples of deep frames lie, top-down in their planes.
class NativeFrames {
public:
    using Sample = uint16_t;
    explicit NativeFrames(const NativeComposeInput& in) : m_in(in) {}

    int32_t Width() const { return m_in.width; }
    int32_t Height() const { return m_in.height; }
    ComposeRowRange Rows() const { return RowsWithin(m_in.rowBegin, m_in.rowEnd, m_in.height); }
    const ColourConversion& Colour() const { return *m_in.colour; }
    uint8_t* BitmapRow(int32_t k) const { return m_in.bits + ptrdiff_t(m_in.rowPitch) * k; }
    bool HasDual() const { return m_in.hasDual; }
    bool IsDelta() const { return m_in.delta; }
    int32_t Shift() const { return m_in.shift; }
    int32_t ChromaSamples() const { return m_in.chromaWidth; }
    static constexpr Sample kNeutral = 0; // never taken: every row has chroma samples

    // Bitmap row k is picture row H - 1 - k, and the band's rows go up the picture from there.
    template <bool k444, int N> Band<N, Sample> BandOf(bool dual, int32_t k) const {
        const NativePicture& p = dual ? m_in.dual : m_in.primary;
        const int32_t row = m_in.height - 1 - k;
        const int32_t chromaRow = row >> m_in.chromaShiftY;
        Band<N, Sample> band;
        for (int r = 0; r < N; ++r)
            band.y[r] = p.planes[0] + ptrdiff_t(p.strides[0]) * (row - r);
        band.u = p.planes[1] + ptrdiff_t(p.strides[1]) * chromaRow;
        band.v = p.planes[2] + ptrdiff_t(p.strides[2]) * chromaRow;
        return band;
    }

private:
    const NativeComposeInput& m_in;
};

// The walk of kernel K over frames F (ShownFrames, NativeFrames).
template <class K, class F> class RowWalker {
public:
    static constexpr int32_t kBlock = K::kBlock;
    static_assert(kBlock % 2 == 0, "4:2:0 pairs must not straddle blocks");
    using T = typename F::Sample;
    static_assert(std::is_same_v<T, typename K::Sample>);

    explicit RowWalker(const F& frames)
        : m_frames(frames), m_colour(frames.Colour()),
          m_body(frames.Width() - int32_t(TailPixels())),
          m_shift(std::clamp<int32_t>(frames.Shift(), 0, kMaxDeltaShift)) {}

    // kPairs: bitmap rows share chroma rows in pairs.
    template <Paint P, ConversionForm C, bool k444, bool kPairs> void Run() const {
        constexpr int kShared = kPairs && P != Paint::Luma ? 2 : 1;
        const ComposeRowRange rows = m_frames.Rows();
        int32_t k = rows.begin;
        // Bitmap rows k and k + 1 share a chroma row when k + H is even (with an odd height the
        // bottom picture row has one of its own): a band that starts on the second row of a pair
        // converts that row alone.
        if (kShared == 2 && (k + (m_frames.Height() & 1)) % 2 != 0 && k < rows.end)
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
            out[r] = m_frames.BitmapRow(k + r);
        const Band<N, T> primary = m_frames.template BandOf<k444, N>(false, k);
        Picture<P, C, k444, N>(primary, out);
        if (!m_frames.HasDual()) return;
        for (int r = 0; r < N; ++r)
            out[r] += 3 * ptrdiff_t(m_frames.Width());
        const Band<N, T> dual = m_frames.template BandOf<k444, N>(true, k);
        if (m_frames.IsDelta())
            Delta<P, C, k444, N>(primary, dual, out);
        else
            Picture<P, C, k444, N>(dual, out);
    }

    // The samples of the last, partial block of a band's rows; samples past the rows stay 0.
    template <int N> struct Tail {
        T y[N][kBlock] = {};
        T u[kBlock] = {};
        T v[kBlock] = {};
        Band<N, T> band() const {
            Band<N, T> b;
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
    size_t TailPixels() const { return uint32_t(m_frames.Width()) % kBlock; }

    // With an odd width and shared chroma the last column takes the last sample of its chroma
    // row, which covers it alone; a chroma row without samples is neutral: it adds nothing in
    // any table.
    template <Paint P, ConversionForm C, bool k444, int N>
    void FillTail(const Band<N, T>& band, Tail<N>& tail) const {
        const size_t n = TailPixels();
        if (P != Paint::Chroma)
            for (int r = 0; r < N; ++r)
                std::memcpy(tail.y[r], band.y[r] + m_body, n * sizeof(T));
        if (P == Paint::Luma) return;
        if (k444) {
            std::memcpy(tail.u, band.u + m_body, n * sizeof(T));
            std::memcpy(tail.v, band.v + m_body, n * sizeof(T));
            return;
        }
        const int32_t samples = m_frames.ChromaSamples();
        for (int32_t i = 0, j = m_body / 2; i < int32_t(n + 1) / 2; ++i, ++j) {
            const int32_t from = j < samples ? j : samples - 1;
            tail.u[i] = from >= 0 ? band.u[from] : F::kNeutral;
            tail.v[i] = from >= 0 ? band.v[from] : F::kNeutral;
        }
    }

    template <int N> void CopyTail(const TailPixelsOut<N>& pixels, uint8_t* const (&out)[N]) const {
        for (int r = 0; r < N; ++r)
            std::memcpy(out[r] + 3 * ptrdiff_t(m_body), pixels.bytes[r], 3 * TailPixels());
    }

    template <Paint P, ConversionForm C, bool k444, int N>
    void Picture(const Band<N, T>& band, uint8_t* const (&out)[N]) const {
        if (m_body > 0) K::template Picture<P, C, k444, N>(m_colour, band, out, m_body);
        if (TailPixels() == 0) return;
        Tail<N> tail;
        FillTail<P, C, k444, N>(band, tail);
        TailPixelsOut<N> pixels;
        K::template Picture<P, C, k444, N>(m_colour, tail.band(), pixels.out, kBlock);
        CopyTail<N>(pixels, out);
    }

    template <Paint P, ConversionForm C, bool k444, int N>
    void Delta(const Band<N, T>& primary, const Band<N, T>& dual, uint8_t* const (&out)[N]) const {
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

    const F m_frames;
    const ColourConversion& m_colour;
    const int32_t m_body;  // the pixels of a row that whole blocks cover
    const int32_t m_shift; // the kernels' 16-bit arithmetic holds shifts up to kMaxDeltaShift
};

template <class K, ConversionForm C> void ComposeRowsIn(const ComposeInput& in) {
    const RowWalker<K, ShownFrames> walker{ShownFrames(in)};
    // A grey picture of limited range scales Y; Y as stored needs no conversion at all.
    constexpr ConversionForm kGrey =
        C == ConversionForm::Limited ? ConversionForm::Limited : ConversionForm::Builtin;
    if (!in.showUV)
        walker.template Run<Paint::Luma, kGrey, false, false>();
    else if (in.showY)
        in.b444 ? walker.template Run<Paint::Colour, C, true, false>()
                : walker.template Run<Paint::Colour, C, false, true>();
    else
        in.b444 ? walker.template Run<Paint::Chroma, C, true, false>()
                : walker.template Run<Paint::Chroma, C, false, true>();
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
    case ConversionForm::Scaled:
        // 8-bit samples never take this form (TablesFollowFormulas refuses it); one made by hand
        // is composed from its tables.
        return ComposeScalar(in);
    }
}

template <class K, Paint P>
void ComposeNativeRowsIn(const RowWalker<K, NativeFrames>& walker, const NativeComposeInput& in) {
    constexpr ConversionForm C = ConversionForm::Scaled;
    if constexpr (P == Paint::Luma)
        walker.template Run<P, C, false, false>();
    else if (in.chromaShiftX == 0)
        in.chromaShiftY == 0 ? walker.template Run<P, C, true, false>()
                             : walker.template Run<P, C, true, true>();
    else
        in.chromaShiftY == 0 ? walker.template Run<P, C, false, false>()
                             : walker.template Run<P, C, false, true>();
}

// A whole composition of native samples with kernel K (NativeComposeInput says which it takes).
template <class K> void ComposeNativeRows(const NativeComposeInput& in) {
    const RowWalker<K, NativeFrames> walker{NativeFrames(in)};
    if (!in.showUV || !in.hasChroma)
        ComposeNativeRowsIn<K, Paint::Luma>(walker, in);
    else if (in.showY)
        ComposeNativeRowsIn<K, Paint::Colour>(walker, in);
    else
        ComposeNativeRowsIn<K, Paint::Chroma>(walker, in);
}

} // namespace compose
