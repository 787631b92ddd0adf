// Composition at many small and odd sizes against a pixel-by-pixel model, with every buffer
// placed against an inaccessible page so that any read or write outside it faults.
#include "EngineTestSupport.h"

#include "engine/Compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// `size` bytes directly after (or directly before) a page that faults on any access.
class GuardedBytes {
public:
    // guardBefore puts the first byte right after a protected page, so an underrun faults;
    // guardAfter puts the last byte right before one, so an overrun faults. Unless the size is a
    // multiple of the page size, a buffer touches just one guard, which is why CheckSize runs both
    // sides.
    enum Side { guardBefore, guardAfter };
    GuardedBytes(size_t size, Side side) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages, as protection works per page. With 4096-byte pages, 5 bytes
        // give a span of 4096 and a mapping of 12288; under guardAfter the data then starts at
        // offset 8187.
        const size_t span = (size + page - 1) / page * page;
        m_length = span + 2 * page;
        void* base =
            ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
        m_base = static_cast<uint8_t*>(base);
        ::mprotect(m_base, page, PROT_NONE);
        ::mprotect(m_base + page + span, page, PROT_NONE);
        m_data = side == guardBefore ? m_base + page : m_base + page + span - size;
    }
    ~GuardedBytes() { ::munmap(m_base, m_length); }
    // A copy would unmap the same pages a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_length = 0;
};

uint8_t Limited(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The channel sums (blue, green, red) of one sample position, before limiting, computed from
// scratch: Y from the row H - 1 - k, chroma in 4:2:0 from row (H - 1 - k) / 2 of planes of
// ceil(W/2) x ceil(H/2) samples, counted from the top as the file lays them.
struct Sums {
    int b, g, r;
};

Sums SumsAt(const CVidSeq& s, const uint8_t* f, int32_t k, int32_t c) {
    // Bitmap rows run bottom-up while the frame runs top-down: with a stride of 4 and 3 rows, k =
    // 0 starts at 12 - 4 = 8, the last row of the frame.
    const int y = f[s.m_nLumaBytes - s.m_nLumaStride * (1 + k) + c];
    // 128 is neutral chroma, for which the tables give 0, so a frame without chroma planes comes
    // out grey.
    int u = 128, v = 128;
    if (s.m_b444) {
        const int32_t i = s.m_nChromaBytes - s.m_nChromaStride * (1 + k) + c;
        u = f[s.m_nLumaBytes + i];
        v = f[s.m_nLumaBytes + s.m_nChromaBytes + i];
    } else if (s.m_nChromaStride > 0) {
        // The row is flipped before it is halved, which matters for odd heights: at height 5, k =
        // 0 to 4 read chroma rows 2, 1, 1, 0, 0. Halving k first would pair the wrong rows.
        const int32_t i = s.m_nChromaStride * ((s.m_nHeight - 1 - k) / 2) + c / 2;
        u = f[s.m_nLumaBytes + i];
        v = f[s.m_nLumaBytes + s.m_nChromaBytes + i];
    }
    // Hidden chroma gives plain luma even when luma is hidden too, so the model does not cover the
    // mode that shows neither; NothingModeTouchesOnlyTheBitmap does.
    if (!s.m_bShowUV) return {y, y, y};
    // Chroma shown alone sits on mid grey, so that negative contributions stay visible.
    const int base = s.m_bShowY ? y : 128;
    return {base + s.m_tabUtoB[u], base + s.m_tabUtoG[u] + s.m_tabVtoG[v], base + s.m_tabVtoR[v]};
}

// The expected bitmap, pixel bytes only (the row padding is not displayed).
std::vector<uint8_t> Model(const CVidSeq& s, const uint8_t* frame, const uint8_t* dual,
                           int32_t shift, int32_t pitch) {
    std::vector<uint8_t> out(size_t(pitch) * size_t(s.m_nHeight));
    const int32_t w = s.m_nWidth;
    for (int32_t k = 0; k < s.m_nHeight; ++k)
        for (int32_t c = 0; c < w; ++c) {
            uint8_t* left = &out[size_t(k) * size_t(pitch) + 3 * size_t(c)];
            const Sums p = SumsAt(s, frame, k, c);
            left[0] = Limited(p.b), left[1] = Limited(p.g), left[2] = Limited(p.r);
            if (!dual) continue;
            // The second picture lies directly to the right of the first, so the pitch must hold
            // both widths.
            uint8_t* right = left + 3 * w;
            const Sums d = SumsAt(s, dual, k, c);
            if (s.m_bDelta) {
                // The difference is taken from the unlimited sums. With sums 300 and 290 and a
                // shift of 3 the result is 10 * 8 + 128 = 208; limiting both to 255 first would
                // give 128. Multiplying also keeps negative differences free of a left shift.
                right[0] = Limited((p.b - d.b) * (1 << shift) + 128);
                right[1] = Limited((p.g - d.g) * (1 << shift) + 128);
                right[2] = Limited((p.r - d.r) * (1 << shift) + 128);
            } else {
                right[0] = Limited(d.b), right[1] = Limited(d.g), right[2] = Limited(d.r);
            }
        }
    return out;
}

// The result only points to the frames and the bitmap, which must outlive its use. The composer
// gets the conversion chosen by m_colour while the model reads the sequence's own tables, so a
// match needs the two to agree.
ComposeInput InputFor(const CVidSeq& s, const uint8_t* frame, const uint8_t* dual, uint8_t* bits,
                      int32_t shift) {
    ComposeInput in;
    in.frame = frame;
    in.dualFrame = dual;
    in.width = s.m_nWidth;
    in.height = s.m_nHeight;
    in.lumaBytes = s.m_nLumaBytes;
    in.chromaBytes = s.m_nChromaBytes;
    in.lumaStride = s.m_nLumaStride;
    in.chromaStride = s.m_nChromaStride;
    in.b444 = s.m_b444;
    in.showY = s.m_bShowY;
    in.showUV = s.m_bShowUV;
    in.delta = s.m_bDelta;
    in.shift = shift;
    in.colour = &ConversionOf(s.m_colour);
    in.bits = bits;
    in.rowPitch = RowPitch(s);
    in.sizeImage = s.m_bih.biSizeImage;
    return in;
}

enum class Pairing { single, dual, delta };

void CheckSize(int32_t w, int32_t h, bool b444) {
    // Differences are scaled by 8, so the random frames reach both limits: 16 gives 256, limited
    // to 255, and -16 gives 0.
    const int32_t shift = 3;
    for (const Pairing pairing : {Pairing::single, Pairing::dual, Pairing::delta})
        for (const auto& [showY, showUV] :
             {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}})
            for (const GuardedBytes::Side side :
                 {GuardedBytes::guardBefore, GuardedBytes::guardAfter}) {
                SCOPED_TRACE(testing::Message()
                             << w << "x" << h << (b444 ? " 4:4:4" : " 4:2:0") << " pairing "
                             << int(pairing) << " Y " << showY << " UV " << showUV << " guard "
                             << (side == GuardedBytes::guardBefore ? "before" : "after"));
                CVidSeq seq;
                ApplySize(seq, w, h, b444, pairing != Pairing::single);
                seq.m_bDelta = pairing == Pairing::delta;
                SetShowModes(seq, showY, showUV);
                // The buffers take their exact sizes from the geometry that ApplySize has set,
                // since any slack beside the guard page would hide a stray access.
                const size_t frameBytes = size_t(seq.m_nFrameBytes);
                GuardedBytes frame(frameBytes, side), dual(frameBytes, side),
                    bits(seq.m_bih.biSizeImage, side);
                // Seeds made from the size keep a failure repeatable. The two differ at every size
                // tested here, so mixing up the frames shows.
                FillNoise(frame.data(), seq.m_nFrameBytes, uint32_t(w * 131 + h));
                FillNoise(dual.data(), seq.m_nFrameBytes, uint32_t(w * 17 + h * 3));
                const uint8_t* dualFrame = pairing == Pairing::single ? nullptr : dual.data();

                ComposeFrame(InputFor(seq, frame.data(), dualFrame, bits.data(), shift));

                const int32_t pitch = RowPitch(seq);
                const std::vector<uint8_t> expected =
                    Model(seq, frame.data(), dualFrame, shift, pitch);
                // Only pixel bytes are compared; the bytes from here up to the pitch are left out.
                const size_t rowBytes = 3 * size_t(seq.m_bih.biWidth);
                for (int32_t k = 0; k < h; ++k)
                    ASSERT_TRUE(std::equal(expected.begin() + k * pitch,
                                           expected.begin() + k * pitch + long(rowBytes),
                                           bits.data() + k * pitch))
                        << "bitmap row " << k;
            }
}

// The harness itself: a byte past either end faults.
TEST(ComposeBoundsDeathTest, GuardPagesFault) {
    // Each read goes through a volatile pointer so that it cannot be optimised away. Anonymous
    // pages start as zeros, so without the protection the child would exit with 0 and the death
    // test would fail.
    GuardedBytes after(5, GuardedBytes::guardAfter), before(5, GuardedBytes::guardBefore);
    EXPECT_DEATH(std::_Exit(*static_cast<volatile uint8_t*>(after.data() + 5)), "");
    EXPECT_DEATH(std::_Exit(*static_cast<volatile uint8_t*>(before.data() - 1)), "");
}

// Widths and heights from 1 to 9 cover each mix of odd and even, including single rows and columns
// whose chroma planes round up to one sample.
TEST(ComposeBounds, SmallSizesMatchTheModelWithoutStrayAccess) {
    for (const bool b444 : {false, true})
        for (int32_t w = 1; w <= 9; ++w)
            for (int32_t h = 1; h <= 9; ++h)
                CheckSize(w, h, b444);
}

TEST(ComposeBounds, OddSizesMatchTheModelWithoutStrayAccess) {
    // These add widths just past 16 and 32, a single long row and a single long column.
    for (const bool b444 : {false, true})
        for (const auto& [w, h] : {std::pair{17, 13}, std::pair{33, 1}, std::pair{1, 33},
                                   std::pair{175, 145}, std::pair{31, 30}})
            CheckSize(w, h, b444);
}

// Nothing mode clears exactly the bitmap and reads no frame: null frames are never touched.
TEST(ComposeBounds, NothingModeTouchesOnlyTheBitmap) {
    CVidSeq seq;
    ApplySize(seq, 5, 3, false, true);
    SetShowModes(seq, false, false);
    GuardedBytes bits(seq.m_bih.biSizeImage, GuardedBytes::guardAfter);
    // The non-zero fill makes any byte left uncleared show up, row padding included.
    std::memset(bits.data(), 0xEE, seq.m_bih.biSizeImage);
    ComposeFrame(InputFor(seq, nullptr, nullptr, bits.data(), 0));
    for (uint32_t i = 0; i < seq.m_bih.biSizeImage; ++i)
        ASSERT_EQ(bits.data()[i], 0) << i;
}

} // namespace
