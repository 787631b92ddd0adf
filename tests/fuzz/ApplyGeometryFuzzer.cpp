// The sequence state under random sequences of size requests, 4:4:4 and dual toggles, new-document
// set-ups and compositions, with requested sizes from 1x1 to 2147483647 wide, zero and negative.
// A size the engine refuses, by its 32-bit limits or because memory is short, must leave the
// geometry, the header and the buffers exactly as they were; an accepted one must set all of
// them. Each buffer's allocation is checked against the byte count the record gives for it, and
// every composition runs on whatever state the steps left, so a read outside a buffer stops the
// run.
#include "FuzzCheck.h"

#include "engine/FrameGeometry.h"
#include "engine/VidSeq.h"
#include "window/MainFrameState.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

// Memory runs short at 32 MiB a buffer: larger allocations fail as they would on a small machine,
// and the refusal path is taken without touching gigabytes.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

namespace {

constexpr int kMaxSteps = 12;

int32_t PickSize(FuzzedDataProvider& in) {
    static constexpr int32_t kTelling[] = {0,
                                           -1,
                                           1,
                                           2,
                                           3,
                                           4,
                                           17,
                                           144,
                                           175,
                                           176,
                                           288,
                                           352,
                                           1920,
                                           8192,
                                           46341,
                                           65536,
                                           100000,
                                           1 << 20,
                                           1 << 22,
                                           1 << 30,
                                           INT32_MAX / 6,
                                           INT32_MAX / 3,
                                           INT32_MAX,
                                           INT32_MIN,
                                           -8192};
    // Mostly small sizes, which are quick to set up and compose.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return in.PickValueInArray(kTelling);
    case 1:
        return in.ConsumeIntegral<int32_t>();
    default:
        return in.ConsumeIntegralInRange<int32_t>(1, 700);
    }
}

// The part of the record that the geometry operations write.
struct Record {
    int32_t width, height, frameBytes, lumaBytes, chromaBytes, lumaStride, chromaStride;
    int32_t startOffset;
    BITMAPINFOHEADER bih;
    const uint8_t *bits, *frame, *dualFrame;

    explicit Record(const CVidSeq& s)
        : width(s.m_nWidth), height(s.m_nHeight), frameBytes(s.m_nFrameBytes),
          lumaBytes(s.m_nLumaBytes), chromaBytes(s.m_nChromaBytes), lumaStride(s.m_nLumaStride),
          chromaStride(s.m_nChromaStride), startOffset(s.m_nStartOffset), bih(s.m_bih),
          bits(s.m_pDisplayBits.get()), frame(s.m_pFrame.get()), dualFrame(s.m_pDualFrame.get()) {}

    bool operator==(const Record& o) const {
        return width == o.width && height == o.height && frameBytes == o.frameBytes &&
               lumaBytes == o.lumaBytes && chromaBytes == o.chromaBytes &&
               lumaStride == o.lumaStride && chromaStride == o.chromaStride &&
               startOffset == o.startOffset && std::memcmp(&bih, &o.bih, sizeof bih) == 0 &&
               bits == o.bits && frame == o.frame && dualFrame == o.dualFrame;
    }
};

size_t AllocatedBytes(const void* p) {
    return __sanitizer_get_allocated_size(p);
}

// The buffers are as large as the record says.
void CheckBuffers(const CVidSeq& s) {
    if (!s.m_pDisplayBits) {
        FUZZ_CHECK(!s.m_pFrame);
        return;
    }
    FUZZ_CHECK(AllocatedBytes(s.m_pDisplayBits.get()) == s.m_bih.biSizeImage);
    FUZZ_CHECK(s.m_pFrame && AllocatedBytes(s.m_pFrame.get()) == size_t(s.m_nFrameBytes));
    FUZZ_CHECK(s.m_bih.biHeight > 0 && s.m_bih.biSizeImage % uint32_t(s.m_bih.biHeight) == 0);
}

// A size change through ApplyGeometry: all of the new geometry, or nothing of it.
void Apply(CVidSeq& s) {
    const Record before(s);
    const auto g = ComputeFrameGeometry(s.m_nReqWidth, s.m_nReqHeight, s.m_b444, s.m_bDual);
    try {
        s.ApplyGeometry();
    } catch (const CGeometryException&) {
        FUZZ_CHECK(Record(s) == before);
        CheckBuffers(s);
        return;
    }
    FUZZ_CHECK(g.has_value());
    FUZZ_CHECK(s.m_nWidth == g->width && s.m_nHeight == g->height);
    FUZZ_CHECK(s.m_nLumaBytes == g->lumaBytes && s.m_nChromaBytes == g->chromaBytes);
    FUZZ_CHECK(s.m_nLumaStride == g->lumaStride && s.m_nChromaStride == g->chromaStride);
    FUZZ_CHECK(s.m_nFrameBytes == g->frameBytes && s.m_nStartOffset == 0);
    FUZZ_CHECK(s.m_bih.biWidth == g->bitmapWidth && s.m_bih.biHeight == g->height);
    FUZZ_CHECK(s.m_bih.biSizeImage == uint32_t(g->bitmapBytes));
    if (s.m_bDual)
        FUZZ_CHECK(s.m_pDualFrame && AllocatedBytes(s.m_pDualFrame.get()) == size_t(g->frameBytes));
    CheckBuffers(s);
}

// The new-document set-up: the size goes straight into the current width and height, and only
// the display is set up for it.
void SetUpNewDocument(CVidSeq& s) {
    s.m_nWidth = s.m_nReqWidth;
    s.m_nHeight = s.m_nReqHeight;
    const Record before(s);
    const auto g = ComputeFrameGeometry(s.m_nWidth, s.m_nHeight, s.m_b444, s.m_bDual);
    try {
        s.SetupDisplay();
    } catch (const CGeometryException&) {
        FUZZ_CHECK(Record(s) == before);
        CheckBuffers(s);
        return;
    }
    FUZZ_CHECK(g.has_value());
    FUZZ_CHECK(s.m_nFrameBytes == g->frameBytes && s.m_bih.biWidth == g->bitmapWidth);
    FUZZ_CHECK(s.m_bih.biSizeImage == uint32_t(g->bitmapBytes));
    CheckBuffers(s);
}

void ComposeWith(CVidSeq& s, FuzzedDataProvider& in) {
    const uint8_t seed = in.ConsumeIntegral<uint8_t>();
    if (s.m_pFrame)
        for (int32_t i = 0; i < s.m_nFrameBytes; ++i)
            s.m_pFrame[i] = uint8_t(seed + 31 * i);
    s.m_bShowY = in.ConsumeBool();
    s.m_bShowUV = in.ConsumeBool();
    s.m_bDelta = in.ConsumeBool();
    s.Compose();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    CMainFrameState mainFrame;
    mainFrame.SetDeltaScale(in.ConsumeIntegral<int32_t>());
    CVidSeq s;
    s.m_pMainFrame = &mainFrame;
    for (int step = 0; step < kMaxSteps && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            s.m_nReqWidth = PickSize(in);
            s.m_nReqHeight = PickSize(in);
            Apply(s);
            break;
        case 1:
            s.m_b444 = !s.m_b444;
            Apply(s);
            break;
        case 2:
            s.m_bDual = !s.m_bDual;
            Apply(s);
            break;
        case 3:
            s.m_nReqWidth = PickSize(in);
            s.m_nReqHeight = PickSize(in);
            SetUpNewDocument(s);
            break;
        case 4: // the same pixel count turned on its side
            std::swap(s.m_nReqWidth, s.m_nReqHeight);
            SetUpNewDocument(s);
            break;
        default:
            ComposeWith(s, in);
            break;
        }
    }
    return 0;
}
