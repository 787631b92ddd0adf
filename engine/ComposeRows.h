// The row walk shared by the vector compositions. A kernel K converts whole blocks of
// K::kBlock pixels; the pixels left over at the end of a row go through a block of scratch copies,
// so that nothing outside the frame buffers and the bitmap row is read or written.
//
// A kernel provides, for n a multiple of kBlock (chroma pointers advance n / 2 samples in 4:2:0):
//   template <Paint, bool k444> static void Picture(Planes, uint8_t* out, int32_t n);
//   template <Paint, bool k444> static void Delta(Planes p, Planes d, int32_t shift,
//                                                 uint8_t* out, int32_t n);
#pragma once

#include "engine/Compose.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace compose {

enum class Paint { Colour, Luma, Chroma };

// Where one bitmap row's samples start in a frame.
struct Planes {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
};

// Shuffle masks that spread 16 bytes per channel into 48 bytes of blue, green, red: byte i of
// output part `part` takes sample (16 * part + i) / 3 of channel (16 * part + i) % 3. A channel
// of -1 takes the same sample for every byte (a grey picture).
constexpr std::array<int8_t, 16> SpreadMask(int part, int channel) {
    std::array<int8_t, 16> mask{};
    for (int i = 0; i < 16; ++i) {
        const int byte = 16 * part + i;
        const bool taken = channel < 0 || byte % 3 == channel;
        mask[i] = taken ? static_cast<int8_t>(byte / 3) : int8_t(-128);
    }
    return mask;
}

template <class K> class RowWalker {
public:
    static constexpr int32_t kBlock = K::kBlock;
    static_assert(kBlock % 2 == 0, "4:2:0 pairs must not straddle blocks");

    explicit RowWalker(const ComposeInput& in)
        : m_in(in), m_body(in.width - int32_t(TailPixels())) {}

    template <Paint P, bool k444> void Run() const {
        for (int32_t k = 0; k < m_in.height; ++k) {
            uint8_t* out = m_in.bits + ptrdiff_t(m_in.rowPitch) * k;
            const Planes primary = RowOf<k444>(m_in.frame, k);
            Picture<P, k444>(primary, out);
            if (!m_in.dualFrame) continue;
            uint8_t* right = out + 3 * ptrdiff_t(m_in.width);
            const Planes dual = RowOf<k444>(m_in.dualFrame, k);
            if (m_in.delta)
                Delta<P, k444>(primary, dual, right);
            else
                Picture<P, k444>(dual, right);
        }
    }

private:
    // Bitmap row k is picture row H - 1 - k; in 4:2:0 bitmap rows 2j and 2j + 1 share a chroma row.
    template <bool k444> Planes RowOf(const uint8_t* frame, int32_t k) const {
        const int32_t chromaRow = k444 ? k : k / 2;
        const uint8_t* u = frame + m_in.lumaBytes;
        const uint8_t* v = u + m_in.chromaBytes;
        const ptrdiff_t chromaBack = ptrdiff_t(m_in.chromaStride) * (1 + chromaRow);
        return {frame + m_in.lumaBytes - ptrdiff_t(m_in.lumaStride) * (1 + k),
                u + m_in.chromaBytes - chromaBack, v + m_in.chromaBytes - chromaBack};
    }

    // The samples of the last, partial block of a row; bytes past the row stay 0.
    struct Tail {
        uint8_t y[kBlock] = {};
        uint8_t u[kBlock] = {};
        uint8_t v[kBlock] = {};
        Planes planes() const { return {y, u, v}; }
    };

    // The pixels of a row after the last whole block.
    size_t TailPixels() const { return uint32_t(m_in.width) % kBlock; }

    // In 4:2:0 with an odd width the last column takes the last sample of its chroma row; a
    // chroma row without samples (width 1) is neutral: 128 adds nothing in any table.
    template <Paint P, bool k444> void FillTail(const Planes& row, Tail& tail) const {
        const size_t n = TailPixels();
        if (P != Paint::Chroma) std::memcpy(tail.y, row.y + m_body, n);
        if (P == Paint::Luma) return;
        if (k444) {
            std::memcpy(tail.u, row.u + m_body, n);
            std::memcpy(tail.v, row.v + m_body, n);
            return;
        }
        const int32_t samples = m_in.chromaStride;
        for (int32_t i = 0, j = m_body / 2; i < int32_t(n + 1) / 2; ++i, ++j) {
            const int32_t from = j < samples ? j : samples - 1;
            tail.u[i] = from >= 0 ? row.u[from] : 128;
            tail.v[i] = from >= 0 ? row.v[from] : 128;
        }
    }

    template <Paint P, bool k444> void Picture(const Planes& row, uint8_t* out) const {
        if (m_body > 0) K::template Picture<P, k444>(row, out, m_body);
        if (TailPixels() == 0) return;
        Tail tail;
        FillTail<P, k444>(row, tail);
        uint8_t pixels[3 * kBlock];
        K::template Picture<P, k444>(tail.planes(), pixels, kBlock);
        std::memcpy(out + 3 * ptrdiff_t(m_body), pixels, 3 * TailPixels());
    }

    template <Paint P, bool k444>
    void Delta(const Planes& primary, const Planes& dual, uint8_t* out) const {
        if (m_body > 0) K::template Delta<P, k444>(primary, dual, m_in.shift, out, m_body);
        if (TailPixels() == 0) return;
        Tail p, d;
        FillTail<P, k444>(primary, p);
        FillTail<P, k444>(dual, d);
        uint8_t pixels[3 * kBlock];
        K::template Delta<P, k444>(p.planes(), d.planes(), m_in.shift, pixels, kBlock);
        std::memcpy(out + 3 * ptrdiff_t(m_body), pixels, 3 * TailPixels());
    }

    const ComposeInput& m_in;
    const int32_t m_body; // the pixels of a row that whole blocks cover
};

// A whole composition with kernel K.
template <class K> void ComposeRows(const ComposeInput& in) {
    if (!in.showY && !in.showUV) {
        std::memset(in.bits, 0, in.sizeImage);
        return;
    }
    const RowWalker<K> walker(in);
    if (!in.showUV)
        walker.template Run<Paint::Luma, false>();
    else if (in.showY)
        in.b444 ? walker.template Run<Paint::Colour, true>()
                : walker.template Run<Paint::Colour, false>();
    else
        in.b444 ? walker.template Run<Paint::Chroma, true>()
                : walker.template Run<Paint::Chroma, false>();
}

} // namespace compose
