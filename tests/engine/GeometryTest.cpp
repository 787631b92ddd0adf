/*
 * Checks how a requested width, height, chroma format and dual flag become byte counts, strides, a
 * bitmap header and buffers. ComputeFrameGeometry is called directly as plain arithmetic that
 * yields no value for a refused size, while ApplyGeometry and SetupDisplay are judged by what they
 * leave in a CVidSeq. The request fields have to be set before ApplyGeometry runs, which ApplySize
 * does in one call. For refusals, a Snapshot taken beforehand is compared with the sequence after
 * CGeometryException has been caught. The allocation failure runs in a child process, because it
 * needs a lowered address space limit.
 */
#include "EngineTestSupport.h"

#include "engine/FrameGeometry.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The byte counts and strides describe one picture and stay the same for dual; only the bitmap
// gets wider. For 175 x 145 dual, a row is 350 * 3 = 1050 bytes, padded to the next multiple of
// four, 1052, and 145 rows make 152540.
struct GeometryCase {
    int32_t w, h;
    bool b444, dual;
    int32_t lumaBytes, chromaBytes, lumaStride, chromaStride, frameBytes;
    int32_t biWidth, rowPitch;
    uint32_t biSizeImage;
};

// 175 x 145 in 4:2:0: chroma planes of 88 x 73 samples, as FFmpeg writes them; rows need padding.
const GeometryCase kGeometries[] = {
    {352, 288, false, false, 101376, 25344, 352, 176, 152064, 352, 1056, 304128},
    {352, 288, false, true, 101376, 25344, 352, 176, 152064, 704, 2112, 608256},
    {352, 288, true, false, 101376, 101376, 352, 352, 304128, 352, 1056, 304128},
    {352, 288, true, true, 101376, 101376, 352, 352, 304128, 704, 2112, 608256},
    {176, 144, false, false, 25344, 6336, 176, 88, 38016, 176, 528, 76032},
    {176, 144, false, true, 25344, 6336, 176, 88, 38016, 352, 1056, 152064},
    {176, 144, true, false, 25344, 25344, 176, 176, 76032, 176, 528, 76032},
    {176, 144, true, true, 25344, 25344, 176, 176, 76032, 352, 1056, 152064},
    {175, 145, false, false, 25375, 6424, 175, 88, 38223, 175, 528, 76560},
    {175, 145, false, true, 25375, 6424, 175, 88, 38223, 350, 1052, 152540},
    {175, 145, true, false, 25375, 25375, 175, 175, 76125, 175, 528, 76560},
    {175, 145, true, true, 25375, 25375, 175, 175, 76125, 350, 1052, 152540},
};

TEST(Geometry, FieldsAndHeaderOfEverySize) {
    for (const GeometryCase& c : kGeometries) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.b444 ? " 4:4:4" : " 4:2:0")
                                        << (c.dual ? " dual" : " single"));
        // A fresh sequence for each case matters: SetupDisplay leaves an existing dual buffer in
        // place for a single picture, so a reused sequence would fail the m_pDualFrame check after
        // a dual case.
        CVidSeq seq;
        ApplySize(seq, c.w, c.h, c.b444, c.dual);
        EXPECT_EQ(seq.m_nWidth, c.w);
        EXPECT_EQ(seq.m_nHeight, c.h);
        EXPECT_EQ(seq.m_nLumaBytes, c.lumaBytes);
        EXPECT_EQ(seq.m_nChromaBytes, c.chromaBytes);
        EXPECT_EQ(seq.m_nLumaStride, c.lumaStride);
        EXPECT_EQ(seq.m_nChromaStride, c.chromaStride);
        EXPECT_EQ(seq.m_nFrameBytes, c.frameBytes);

        const BITMAPINFOHEADER& bih = seq.m_bih;
        EXPECT_EQ(bih.biSize, 40u);
        EXPECT_EQ(bih.biWidth, c.biWidth);
        // A positive height marks the bitmap as bottom-up, the row order PixelAt relies on.
        EXPECT_EQ(bih.biHeight, c.h);
        EXPECT_EQ(bih.biPlanes, 1);
        EXPECT_EQ(bih.biBitCount, 24);
        EXPECT_EQ(bih.biCompression, BI_RGB);
        EXPECT_EQ(bih.biSizeImage, c.biSizeImage);
        // RowPitch divides biSizeImage by biHeight, so this ties the header to the padded pitch
        // that ComputeFrameGeometry reports separately on the next line.
        EXPECT_EQ(RowPitch(seq), c.rowPitch);
        EXPECT_EQ(ComputeFrameGeometry(c.w, c.h, c.b444, c.dual)->rowPitch, c.rowPitch);
        EXPECT_EQ(bih.biClrUsed, 0u);
        EXPECT_EQ(bih.biClrImportant, 0u);

        EXPECT_NE(seq.m_pDisplayBits, nullptr);
        EXPECT_NE(seq.m_pFrame, nullptr);
        EXPECT_EQ(seq.m_pDualFrame != nullptr, c.dual);
    }
}

TEST(Geometry, ApplyTakesTheRequestAsItStandsAndStartsAtOffsetZero) {
    CVidSeq seq;
    // The old offset and the 9 x 9 size differ from the request, so the checks pass only if
    // ApplyGeometry overwrites them.
    seq.m_nStartOffset = 77;
    seq.m_nWidth = 9;
    seq.m_nHeight = 9;
    seq.m_nReqWidth = 176;
    seq.m_nReqHeight = 144;
    seq.m_b444 = TRUE;
    seq.ApplyGeometry();
    EXPECT_EQ(seq.m_nWidth, 176);
    EXPECT_EQ(seq.m_nHeight, 144);
    EXPECT_EQ(seq.m_nChromaStride, 176);
    EXPECT_EQ(seq.m_nStartOffset, 0);

    seq.m_nReqWidth = 352;
    seq.m_nReqHeight = 288;
    seq.m_b444 = FALSE;
    seq.m_nStartOffset = 5;
    seq.ApplyGeometry();
    EXPECT_EQ(seq.m_nWidth, 352);
    EXPECT_EQ(seq.m_nHeight, 288);
    EXPECT_EQ(seq.m_nChromaStride, 176);
    // The chroma stride is 176 both before and after this change, so the frame size is what proves
    // the switch to 4:2:0: 101376 + 2 * 25344 = 152064, where 4:4:4 would give 304128.
    EXPECT_EQ(seq.m_nFrameBytes, 152064);
    EXPECT_EQ(seq.m_nStartOffset, 0);
}

// Until a frame is read, the buffers show black (Y 0, chroma 128), never stale memory.
TEST(Geometry, NewFrameBuffersHoldABlackFrame) {
    CVidSeq seq;
    // Both dimensions are odd, so chroma rounds up to 4 x 3: bytes 0 to 34 are luma and bytes 35
    // to 58 are the two chroma planes.
    ApplySize(seq, 7, 5, false, true);
    for (const uint8_t* frame : {seq.m_pFrame.get(), seq.m_pDualFrame.get()})
        for (int32_t i = 0; i < seq.m_nFrameBytes; ++i)
            ASSERT_EQ(frame[i], i < seq.m_nLumaBytes ? 0 : 128) << i;
}

TEST(SetupDisplay, LeavesTheDualBufferAloneUnlessDual) {
    CVidSeq seq;
    ApplySize(seq, 176, 144, false, true);
    // Kept only to compare addresses; the sequence owns the buffer and may free it in a later
    // set-up.
    const uint8_t* dual = seq.m_pDualFrame.get();
    ASSERT_NE(dual, nullptr);

    seq.m_bDual = FALSE;
    seq.SetupDisplay();
    EXPECT_EQ(seq.m_pDualFrame.get(), dual);
    EXPECT_EQ(seq.m_bih.biWidth, 176);

    seq.m_bDual = TRUE;
    seq.SetupDisplay();
    EXPECT_NE(seq.m_pDualFrame.get(), nullptr);
    // A differing address shows a new allocation, provided the old buffer is still held while the
    // new one is made; otherwise the allocator could hand back the same address.
    EXPECT_NE(seq.m_pDualFrame.get(), dual);
    EXPECT_EQ(seq.m_bih.biWidth, 352);
}

// A dual buffer kept from a smaller geometry must never be read into or composed from.
TEST(SetupDisplay, AStaleDualBufferIsNeitherReadNorShown) {
    CVidSeq seq;
    CMainFrameState mainFrame;
    seq.m_pMainFrame = &mainFrame;
    // The dual buffer made here holds 16 + 2 * 4 = 24 bytes, while a 64 x 64 frame needs 4096 + 2
    // * 1024 = 6144.
    ApplySize(seq, 4, 4, false, true);
    seq.m_bDual = FALSE;
    ApplySize(seq, 64, 64, false, false);
    seq.m_bDual = TRUE; // as if a dual file had opened without a new set-up

    TempDir dir;
    // 10000 bytes hold a whole 6144-byte frame, so a read of 0 bytes cannot be put down to a short
    // file.
    const std::string path = dir.Write("dual.yuv", std::vector<uint8_t>(10000, 9));
    seq.m_pDualFile = std::make_unique<CFile>();
    ASSERT_TRUE(seq.m_pDualFile->Open(path, CFile::kSequenceOpenFlags));
    EXPECT_EQ(seq.ReadDualFrame(), 0u);
    EXPECT_EQ(seq.m_pDualFile->GetPosition(), 0u);

    seq.Compose(); // the primary's black frame, single width, in place of the start-up picture
    EXPECT_EQ(seq.m_bih.biWidth, 64);
    EXPECT_EQ(PixelAt(seq, 0, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(PixelAt(seq, 63, 63), (Pixel{0, 0, 0}));
}

TEST(SetupDisplay, PreparesTheDrawingForTheBitmapSize) {
    CVidSeq seq;
    // The context has to be in place before the size is applied, since the display set-up is what
    // begins the drawing on it.
    seq.m_hDrawDib = DrawDibOpen();
    ApplySize(seq, 175, 145, false, true);
    const DrawDibContext& dd = *seq.m_hDrawDib;
    EXPECT_TRUE(dd.begun);
    // Dual doubles the width to 2 * 175, and equal source and destination sizes mean no scaling.
    EXPECT_EQ(dd.dxDst, 350);
    EXPECT_EQ(dd.dyDst, 145);
    EXPECT_EQ(dd.dxSrc, 350);
    EXPECT_EQ(dd.dySrc, 145);
    DrawDibClose(seq.m_hDrawDib);
}

// What must survive a refused geometry: every field, every buffer and the picture.
struct Snapshot {
    // Frame buffers are recorded by address only, while the displayed picture is copied byte for
    // byte.
    explicit Snapshot(const CVidSeq& seq)
        : width(seq.m_nWidth), height(seq.m_nHeight), frameBytes(seq.m_nFrameBytes),
          lumaBytes(seq.m_nLumaBytes), chromaBytes(seq.m_nChromaBytes),
          lumaStride(seq.m_nLumaStride), chromaStride(seq.m_nChromaStride), bih(seq.m_bih),
          bits(seq.m_pDisplayBits.get()), frame(seq.m_pFrame.get()),
          dualFrame(seq.m_pDualFrame.get()), picture(bits, bits + seq.m_bih.biSizeImage) {}

    void ExpectSameAs(const CVidSeq& seq) const {
        EXPECT_EQ(seq.m_nWidth, width);
        EXPECT_EQ(seq.m_nHeight, height);
        EXPECT_EQ(seq.m_nFrameBytes, frameBytes);
        EXPECT_EQ(seq.m_nLumaBytes, lumaBytes);
        EXPECT_EQ(seq.m_nChromaBytes, chromaBytes);
        EXPECT_EQ(seq.m_nLumaStride, lumaStride);
        EXPECT_EQ(seq.m_nChromaStride, chromaStride);
        // The header is 40 bytes of fields without padding, so comparing raw memory is exact.
        EXPECT_EQ(std::memcmp(&seq.m_bih, &bih, sizeof bih), 0);
        EXPECT_EQ(seq.m_pDisplayBits.get(), bits);
        EXPECT_EQ(seq.m_pFrame.get(), frame);
        EXPECT_EQ(seq.m_pDualFrame.get(), dualFrame);
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), seq.m_pDisplayBits.get()));
    }

    int32_t width, height, frameBytes, lumaBytes, chromaBytes, lumaStride, chromaStride;
    BITMAPINFOHEADER bih;
    // Must stay declared before picture, whose initialiser reads from bits; members are
    // initialised in declaration order.
    const uint8_t* bits;
    const uint8_t* frame;
    const uint8_t* dualFrame;
    std::vector<uint8_t> picture;
};

struct RefusedCase {
    int32_t w, h;
    bool b444, dual;
};

// Sizes whose byte counts do not fit a signed 32-bit value, and sizes that are not positive.
const RefusedCase kRefused[] = {
    {100000, 100000, false, false},
    {2147483647, 1, false, false},
    {2147483647, 2147483647, true, true},
    {1, 2147483647, true, false},
    {40000, 20000, false, false}, // the frame fits, the picture does not
    {20000, 20000, false, true},  // fits single, not side by side
    {0, 144, false, false},
    {176, 0, false, false},
    {-1, 144, false, false},
    {176, -5, true, false},
    {INT32_MIN, INT32_MIN, false, false},
};

TEST(Geometry, OversizeOrNonPositiveSizesAreRefusedWithEverythingIntact) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.b444 ? " 4:4:4" : " 4:2:0")
                                        << (c.dual ? " dual" : ""));
        EXPECT_FALSE(ComputeFrameGeometry(c.w, c.h, c.b444, c.dual));

        CVidSeq seq;
        // Starting from a valid dual state gives all three buffers an address that the refusal
        // could disturb.
        ApplySize(seq, 176, 144, false, true);
        FillNoise(seq.m_pFrame.get(), seq.m_nFrameBytes, 1);
        const Snapshot before(seq);
        seq.m_nReqWidth = c.w;
        seq.m_nReqHeight = c.h;
        seq.m_b444 = c.b444;
        seq.m_bDual = c.dual;
        try {
            seq.ApplyGeometry();
            // Reached only when ApplyGeometry returns normally; an exception of another type would
            // escape the handler and fail the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const CGeometryException& e) {
            EXPECT_NE(std::string(e.what()).find("frame size"), std::string::npos) << e.what();
        }
        before.ExpectSameAs(seq);
    }
}

// The largest size the custom size dialog allows fits every count.
TEST(Geometry, LargestDialogSizeFits) {
    const auto g = ComputeFrameGeometry(8192, 8192, true, true);
    ASSERT_TRUE(g);
    // A row is 2 * 8192 * 3 = 49152 bytes, already a multiple of four, times 8192 rows. The frame
    // is three planes of 8192 * 8192 bytes.
    EXPECT_EQ(g->bitmapBytes, 402653184);
    EXPECT_EQ(g->frameBytes, 201326592);
}

// Runs in a child process with little address space left: returns 0 when the refusal was clean.
int RefuseWhatCannotBeAllocated() {
    // Each other exit code names the step that went wrong: 2 the limit could not be set, 3 the
    // size was accepted, 4 a check had failed before the comparison, 5 the state had changed.
    CVidSeq seq;
    ApplySize(seq, 176, 144, false, false);
    const Snapshot before(seq);
    // Leaves 256 MB above what is in use now, less than either large buffer needs.
    const rlimit limit{AddressSpaceInUse() + (256u << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    // Both byte counts fit a signed 32-bit value for a single 4:2:0 picture, so the arithmetic
    // accepts the size and only the allocation can fail.
    seq.m_nReqWidth = 20000; // 1.2 GB of picture, 600 MB of frame
    seq.m_nReqHeight = 20000;
    try {
        seq.ApplyGeometry();
        return 3;
    } catch (const CGeometryException&) {
    }
    if (testing::Test::HasFailure()) return 4;
    before.ExpectSameAs(seq);
    return testing::Test::HasFailure() ? 5 : 0;
}

TEST(GeometryDeathTest, BuffersThatCannotBeAllocatedAreRefusedWithEverythingIntact) {
    if (kSanitized)
        GTEST_SKIP() << "sanitizers reserve more address space than the limit this test sets";
    // The exit code carries the result, since failures recorded in the child do not reach the
    // parent's test state. _Exit ends the child without running static destructors or exit
    // handlers.
    EXPECT_EXIT(std::_Exit(RefuseWhatCannotBeAllocated()), testing::ExitedWithCode(0), "");
}

} // namespace
