// Geometry and composition on random frames: random sizes within a bounded pixel count, 4:2:0 and
// 4:4:4, single, dual and delta pictures, every display mode, colour conversion and delta shift.
// Frames and bitmap are allocated at exactly the sizes the engine uses, so a read or write outside
// them stops the run. The fastest composition must match the reference one byte for byte, and
// CVidSeq, setting the same geometry up itself, must draw the same picture.
#include "FuzzCheck.h"

#include "colour/ColourConversion.h"
#include "engine/Compose.h"
#include "engine/FrameGeometry.h"
#include "engine/VidSeq.h"
#include "window/MainFrameState.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kMaxPixels = 1 << 14;
constexpr int32_t kMaxWidth = 1024;

struct Case {
    int32_t width = 0, height = 0;
    bool b444 = false, dual = false, delta = false, showY = true, showUV = true;
    int32_t storedShift = 0; // the main frame's m_nDeltaShift, any value
    bool sameFrames = false; // the dual frame is a copy of the primary one
    ColourChoice colour = ColourChoice::Builtin;
    std::vector<uint8_t> samples;
};

Case ReadCase(FuzzedDataProvider& in) {
    Case c;
    c.width = in.ConsumeIntegralInRange<int32_t>(1, kMaxWidth);
    c.height = in.ConsumeIntegralInRange<int32_t>(1, kMaxPixels / c.width);
    c.b444 = in.ConsumeBool();
    c.dual = in.ConsumeBool();
    c.delta = in.ConsumeBool();
    c.showY = in.ConsumeBool();
    c.showUV = in.ConsumeBool();
    c.sameFrames = in.ConsumeBool();
    c.colour =
        ColourChoices()[in.ConsumeIntegralInRange<size_t>(0, ColourChoices().size() - 1)].choice;
    c.storedShift = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, kMaxDeltaShift)
                                     : in.ConsumeIntegral<int32_t>();
    c.samples = in.ConsumeRemainingBytes<uint8_t>();
    return c;
}

std::unique_ptr<uint8_t[]> Exactly(int32_t bytes) {
    return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(bytes)]);
}

// The samples, repeated from `offset` on; a fixed ramp when there are none.
void FillFrame(uint8_t* frame, int32_t bytes, const std::vector<uint8_t>& samples, size_t offset) {
    for (int32_t i = 0; i < bytes; ++i)
        frame[i] = samples.empty() ? static_cast<uint8_t>(i * 37)
                                   : samples[(offset + static_cast<size_t>(i)) % samples.size()];
}

// The pixel bytes of two bitmaps agree; the bytes that pad the rows may differ.
bool SamePixels(const uint8_t* a, const uint8_t* b, const FrameGeometry& g) {
    for (int32_t row = 0; row < g.height; ++row) {
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(g.rowPitch);
        if (std::memcmp(a + at, b + at, 3 * static_cast<size_t>(g.bitmapWidth)) != 0) return false;
    }
    return true;
}

bool RightHalfIsGrey(const uint8_t* bits, const FrameGeometry& g) {
    for (int32_t row = 0; row < g.height; ++row) {
        const uint8_t* right = bits + static_cast<size_t>(row) * static_cast<size_t>(g.rowPitch) +
                               3 * static_cast<size_t>(g.width);
        for (int32_t i = 0; i < 3 * g.width; ++i)
            if (right[i] != 128) return false;
    }
    return true;
}

// The reference composition on exactly sized buffers; returns the bitmap.
std::unique_ptr<uint8_t[]> ComposeDirectly(const Case& c, const FrameGeometry& g,
                                           void (*compose)(const ComposeInput&)) {
    auto frame = Exactly(g.frameBytes);
    FillFrame(frame.get(), g.frameBytes, c.samples, 0);
    std::unique_ptr<uint8_t[]> dualFrame;
    if (c.dual) {
        dualFrame = Exactly(g.frameBytes);
        FillFrame(dualFrame.get(), g.frameBytes, c.samples, c.sameFrames ? 0 : 7);
    }
    auto bits = Exactly(g.bitmapBytes);
    std::memset(bits.get(), 0x5a, static_cast<size_t>(g.bitmapBytes));

    ComposeInput in;
    in.frame = frame.get();
    in.dualFrame = dualFrame.get();
    in.width = g.width;
    in.height = g.height;
    in.lumaBytes = g.lumaBytes;
    in.chromaBytes = g.chromaBytes;
    in.lumaStride = g.lumaStride;
    in.chromaStride = g.chromaStride;
    in.b444 = c.b444;
    in.showY = c.showY;
    in.showUV = c.showUV;
    in.delta = c.delta;
    in.shift = std::clamp<int32_t>(c.storedShift, 0, kMaxDeltaShift);
    in.colour = &ConversionOf(c.colour);
    in.bits = bits.get();
    in.rowPitch = g.rowPitch;
    in.sizeImage = static_cast<uint32_t>(g.bitmapBytes);
    compose(in);
    return bits;
}

// The same picture through the sequence state, which allocates its own buffers.
void CheckSequenceState(const Case& c, const FrameGeometry& g, const uint8_t* expected) {
    CMainFrameState mainFrame;
    mainFrame.m_nDeltaShift = c.storedShift;
    CVidSeq seq;
    seq.m_pMainFrame = &mainFrame;
    seq.m_nReqWidth = c.width;
    seq.m_nReqHeight = c.height;
    seq.m_b444 = c.b444;
    seq.m_bDual = c.dual;
    seq.ApplyGeometry();
    FUZZ_CHECK(seq.m_nFrameBytes == g.frameBytes);
    FUZZ_CHECK(seq.m_bih.biSizeImage == static_cast<uint32_t>(g.bitmapBytes));
    FUZZ_CHECK(seq.m_bih.biWidth == g.bitmapWidth && seq.m_bih.biHeight == g.height);

    FillFrame(seq.m_pFrame.get(), seq.m_nFrameBytes, c.samples, 0);
    if (c.dual)
        FillFrame(seq.m_pDualFrame.get(), seq.m_nFrameBytes, c.samples, c.sameFrames ? 0 : 7);
    seq.m_bDelta = c.delta;
    seq.m_bShowY = c.showY;
    seq.m_bShowUV = c.showUV;
    seq.m_colour = c.colour;
    seq.Compose();
    FUZZ_CHECK(SamePixels(seq.m_pDisplayBits.get(), expected, g));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Case c = ReadCase(in);
    const auto g = ComputeFrameGeometry(c.width, c.height, c.b444, c.dual);
    FUZZ_CHECK(g.has_value());

    const auto reference = ComposeDirectly(c, *g, ComposeScalar);
    const auto fastest = ComposeDirectly(c, *g, ComposeFrame);
    FUZZ_CHECK(SamePixels(fastest.get(), reference.get(), *g));

    if (!c.showY && !c.showUV) {
        const uint8_t* bits = reference.get();
        FUZZ_CHECK(std::all_of(bits, bits + g->bitmapBytes, [](uint8_t b) { return b == 0; }));
    } else if (c.dual && c.delta && c.sameFrames) {
        FUZZ_CHECK(RightHalfIsGrey(reference.get(), *g));
    }

    CheckSequenceState(c, *g, reference.get());
    return 0;
}
