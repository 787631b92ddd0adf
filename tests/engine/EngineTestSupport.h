// Helpers for engine tests: a sequence state at a given geometry, plane access and pixel reads.
#pragma once

#include "engine/VidSeq.h"
#include "window/MainFrameState.h"

#include <cstdint>
#include <cstring>

struct Pixel {
    int b, g, r;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(b " << p.b << ", g " << p.g << ", r " << p.r << ")";
}

// Requests w x h in the given format and applies it, as opening a sequence does.
inline void ApplySize(CVidSeq& seq, int32_t w, int32_t h, bool b444, bool dual = false) {
    seq.m_nReqWidth = w;
    seq.m_nReqHeight = h;
    seq.m_b444 = b444 ? TRUE : FALSE;
    seq.m_bDual = dual ? TRUE : FALSE;
    seq.ApplyGeometry();
}

inline int32_t RowPitch(const CVidSeq& seq) {
    return static_cast<int32_t>(seq.m_bih.biSizeImage) / seq.m_bih.biHeight;
}

// Pixel x of bitmap row k (row 0 is the bottom row on the screen).
inline Pixel PixelAt(const CVidSeq& seq, int32_t k, int32_t x) {
    const uint8_t* p = seq.m_pDisplayBits.get() + k * RowPitch(seq) + 3 * x;
    return {p[0], p[1], p[2]};
}

inline uint8_t* UPlane(const CVidSeq& seq, uint8_t* frame) {
    return frame + seq.m_nLumaBytes;
}
inline uint8_t* VPlane(const CVidSeq& seq, uint8_t* frame) {
    return frame + seq.m_nLumaBytes + seq.m_nChromaBytes;
}

// Every Y sample y, every U sample u, every V sample v.
inline void FillPlanes(const CVidSeq& seq, uint8_t* frame, uint8_t y, uint8_t u, uint8_t v) {
    std::memset(frame, y, static_cast<size_t>(seq.m_nLumaBytes));
    std::memset(UPlane(seq, frame), u, static_cast<size_t>(seq.m_nChromaBytes));
    std::memset(VPlane(seq, frame), v, static_cast<size_t>(seq.m_nChromaBytes));
}

// A fixed pseudo-random byte pattern, different for each seed.
inline void FillNoise(uint8_t* bytes, int32_t count, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    for (int32_t i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<uint8_t>(x >> 24);
    }
}

inline void SetShowModes(CVidSeq& seq, bool showY, bool showUV) {
    seq.m_bShowY = showY ? TRUE : FALSE;
    seq.m_bShowUV = showUV ? TRUE : FALSE;
}
