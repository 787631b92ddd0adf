// Large frames are read in pieces on several threads: the bytes and the count are those of one
// plain read, at the end of the file too, and an error in any piece is the read's error; a whole
// frame read asks the system for one frame further on. A frame unpacked as it is read is the
// frame read whole and then unpacked, its count that of one plain read, held and cut short
// mid-read too.
#include "engine/VidSeq.h"
#include "formats/FrameUnpack.h"
#include "formats/FrameUnpacker.h"
#include "platform/CFile.h"
#include "platform/CFileException.h"
#include "playback/FrameReadAhead.h"

#include "tests/support/HeldReads.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kFrame = (5u << 20) + 12345; // several pieces and a ragged last one

class ReadInPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bytes.resize(2 * size_t{kFrame});
        std::mt19937 random(3);
        for (uint8_t& b : m_bytes)
            b = uint8_t(random());
        m_path = m_dir.Write("frames.yuv", m_bytes);
        ASSERT_TRUE(m_file.Open(m_path, CFile::kSequenceOpenFlags));
    }
    TempDir m_dir;
    std::vector<uint8_t> m_bytes;
    std::string m_path;
    CFile m_file;
};

TEST_F(ReadInPiecesTest, GivesTheBytesAndCountOfOnePlainRead) {
    struct Case {
        uint64_t offset;
        uint32_t expected;
    };
    const uint64_t size = m_bytes.size();
    for (const Case c : {Case{0, kFrame}, Case{kFrame, kFrame}, Case{7, kFrame},
                         Case{size - 3 * (1u << 20) - 5, 3 * (1u << 20) + 5}, Case{size - 1, 1},
                         Case{size, 0}, Case{size + 100, 0}}) {
        std::vector<uint8_t> buffer(kFrame, 0xEE);
        const uint32_t n = ReadInPieces(m_file, c.offset, buffer.data(), kFrame);
        ASSERT_EQ(n, c.expected) << "at " << c.offset;
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(buffer[i], m_bytes[size_t(c.offset + i)])
                << "byte " << i << " at " << c.offset;
        EXPECT_EQ(m_file.GetPosition(), 0u); // the position is the caller's to move
    }
}

// A failing piece, here one whose read the hook refuses, fails the whole read.
class FailingPiece : public CFileReadHook {
public:
    void BeforeRead(const CFile& file, uint64_t offset, uint32_t) override {
        if (offset > 0)
            throw CFileException(CFileException::genericException, 5, file.GetFilePath());
    }
};

TEST_F(ReadInPiecesTest, AnErrorInAnyPieceIsTheReadsError) {
    FailingPiece failing;
    CFile::SetReadHook(&failing);
    std::vector<uint8_t> buffer(kFrame);
    EXPECT_THROW(ReadInPieces(m_file, 0, buffer.data(), kFrame), CFileException);
    CFile::SetReadHook(nullptr);
    m_file.Abort();
    EXPECT_THROW(ReadInPieces(m_file, 0, buffer.data(), kFrame), CFileException);
}

// The advice the file layer is given: each range asked for, and the thread that asked.
class RecordedAdvice : public CFileReadHook {
public:
    struct Range {
        uint64_t begin, end;
        std::thread::id thread;
    };
    RecordedAdvice() { CFile::SetReadHook(this); }
    ~RecordedAdvice() override { CFile::SetReadHook(nullptr); }
    RecordedAdvice(const RecordedAdvice&) = delete;
    RecordedAdvice& operator=(const RecordedAdvice&) = delete;

    void BeforeRead(const CFile&, uint64_t, uint32_t) override {}
    void OnAdviseWillNeed(const CFile&, uint64_t offset, uint64_t length) override {
        std::lock_guard lock(m_lock);
        m_ranges.push_back({offset, offset + length, std::this_thread::get_id()});
    }
    std::vector<Range> Ranges() const {
        std::lock_guard lock(m_lock);
        return m_ranges;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Range> m_ranges;
};

// A frame read for playback asks the system for the one frame whose start lies at least 16 MiB
// further on, here the fourth after it: each of its bytes once, in order, in pieces the system
// fetches whole (no more than 128 KiB), all on one thread, so that they never wait for each other
// in the system. Asked for beside the read, for a read the end of the file cuts short it lies
// past the end, where nothing is fetched.
TEST_F(ReadInPiecesTest, AFrameReadForPlaybackAsksOnOneThreadForOneWholeFrameFurtherOn) {
    std::vector<uint8_t> buffer(kFrame);
    for (const uint64_t at : {uint64_t{0}, uint64_t{kFrame}, uint64_t{kFrame} + 7}) {
        SCOPED_TRACE(at);
        RecordedAdvice advice;
        m_file.Seek(int64_t(at), CFile::begin);
        const uint32_t n = ReadForPlayback(m_file, buffer.data(), kFrame, nullptr);
        EXPECT_EQ(m_file.GetPosition(), at + n);
        const std::vector<RecordedAdvice::Range> ranges = advice.Ranges();
        ASSERT_FALSE(ranges.empty());
        uint64_t next = at + 4 * uint64_t{kFrame};
        for (const RecordedAdvice::Range& r : ranges) {
            EXPECT_EQ(r.begin, next);
            EXPECT_LE(r.end - r.begin, 128u << 10);
            EXPECT_EQ(r.thread, ranges[0].thread);
            next = r.end;
        }
        EXPECT_EQ(next, at + 5 * uint64_t{kFrame});
        if (n < kFrame) {
            EXPECT_GE(ranges[0].begin, m_bytes.size());
        }
    }
}

// The frames below are large enough for several pieces, and odd in both sizes, so that no
// stored row, piece or part of one ends on a page, and parts cross from one plane to the next.
constexpr int32_t kWidth = 1923, kHeight = 1081;

// A layout's frame in the forms a read leaves it: the shown frame and the native samples.
struct UnpackedFrame {
    std::vector<uint8_t> shown;
    std::vector<uint16_t> native;
    bool operator==(const UnpackedFrame&) const = default;
};

class UnpackedRead {
public:
    explicit UnpackedRead(const std::string& layoutName)
        : m_layout(*LayoutFromName(layoutName)),
          m_geometry(*ComputeLayoutGeometry(m_layout, kWidth, kHeight)),
          m_raw(size_t(m_geometry.frameBytes)) {
        const PlanarGeometry planar =
            *ComputePlanarGeometry(kWidth, kHeight, !ShownAs420(m_layout));
        m_frame.shown.assign(size_t(planar.frameBytes), 0x5A);
        m_frame.native.assign(m_layout.depth > 8 ? size_t(NativeSamples(m_geometry)) : 0, 0x5A5A);
        m_target.shown = m_frame.shown.data();
        m_target.geometry = planar;
        m_target.native = m_frame.native.empty() ? nullptr : m_frame.native.data();
    }
    uint32_t FrameBytes() const { return uint32_t(m_geometry.frameBytes); }

    // The frame at `offset` of `file`, read and unpacked as playback does; `count` gets the count.
    const UnpackedFrame& AsRead(const CFile& file, uint64_t offset, uint32_t* count) {
        Clear();
        uint8_t* const buffer = Stored();
        const CFrameUnpacker unpacker(m_layout, m_geometry, buffer, m_target);
        *count = ReadInPieces(file, offset, buffer, FrameBytes(), &unpacker);
        return m_frame;
    }
    // The frame of `bytes` unpacked at once.
    const UnpackedFrame& Unpacked(const uint8_t* bytes) {
        Clear();
        uint8_t* const buffer = Stored();
        std::memcpy(buffer, bytes, FrameBytes());
        UnpackFrame(m_layout, m_geometry, buffer, m_target);
        return m_frame;
    }

private:
    void Clear() {
        std::fill(m_frame.shown.begin(), m_frame.shown.end(), uint8_t{0x5A});
        std::fill(m_frame.native.begin(), m_frame.native.end(), uint16_t{0x5A5A});
    }
    // A frame stored as its native planes is read into them, as playback reads it.
    uint8_t* Stored() {
        return NativeIsStored(m_layout) ? reinterpret_cast<uint8_t*>(m_frame.native.data())
                                        : m_raw.data();
    }
    PixelLayout m_layout;
    LayoutGeometry m_geometry;
    std::vector<uint8_t> m_raw;
    UnpackedFrame m_frame;
    UnpackTarget m_target;
};

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    std::mt19937 random(seed);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Packed, interleaved, planar deep (read into its native planes), deep luminance alone, 8-bit
// planar with V first, and a big-endian deep layout.
constexpr const char* kUnpackedLayouts[] = {"yuyv422", "uyvy422",     "nv12",        "nv21",
                                            "p010le",  "yuv420p10le", "yuv422p10le", "gray10le",
                                            "yv12",    "yuv444p16be"};

TEST(ReadUnpacking, GivesTheFrameReadWholeAndUnpacked) {
    TempDir dir;
    for (const char* name : kUnpackedLayouts) {
        SCOPED_TRACE(name);
        UnpackedRead read(name);
        const std::vector<uint8_t> bytes = RandomBytes(2 * size_t(read.FrameBytes()) + 7, 5);
        CFile file;
        ASSERT_TRUE(
            file.Open(dir.Write(std::string(name) + ".yuv", bytes), CFile::kSequenceOpenFlags));
        for (const uint64_t offset : {uint64_t{0}, uint64_t{7}, uint64_t{read.FrameBytes() + 7}}) {
            const UnpackedFrame expected = read.Unpacked(bytes.data() + offset);
            uint32_t count = 0;
            const UnpackedFrame& got = read.AsRead(file, offset, &count);
            EXPECT_EQ(count, read.FrameBytes()) << "at " << offset;
            EXPECT_TRUE(got == expected) << "at " << offset;
        }
    }
}

// Wherever the end of the file falls (in a row, on a row's edge, in a part, on a page), the count
// is that of a plain read.
TEST(ReadUnpacking, AFrameCutShortCountsAsOnePlainRead) {
    TempDir dir;
    for (const char* name : {"yuyv422", "yuv420p10le"}) {
        SCOPED_TRACE(name);
        UnpackedRead read(name);
        const std::vector<uint8_t> bytes = RandomBytes(read.FrameBytes(), 6);
        CFile file;
        ASSERT_TRUE(
            file.Open(dir.Write(std::string(name) + ".yuv", bytes), CFile::kSequenceOpenFlags));
        const uint32_t frame = read.FrameBytes();
        for (const uint32_t left : {frame - 1, frame - 4096, frame / 2, frame / 2 + 1,
                                    uint32_t{129} << 10, uint32_t{3845}, uint32_t{1}}) {
            uint32_t count = 0;
            read.AsRead(file, frame - left, &count);
            EXPECT_EQ(count, left);
        }
    }
}

// A read held in the middle of its pieces while the file is cut short behind the held offset:
// what lies before the cut is counted, as a plain read held there counts it.
TEST(ReadUnpacking, AReadHeldWhileTheFileIsCutShortCountsTheBytesBeforeTheCut) {
    TempDir dir;
    UnpackedRead read("yuv420p10le");
    const uint32_t frame = read.FrameBytes();
    const std::string path = dir.Write("held.yuv", RandomBytes(frame, 7));
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::kSequenceOpenFlags));
    const uint32_t held = frame / 3 + 1001, cut = frame / 2 + 3;
    HeldReads reads;
    reads.Hold(path, held);
    uint32_t count = 0;
    std::thread reader([&] { read.AsRead(file, 0, &count); });
    reads.WaitUntilWaiting();
    ASSERT_EQ(::truncate(path.c_str(), cut), 0);
    reads.Release();
    reader.join();
    EXPECT_EQ(count, cut);
}

// Playback's reads against the plain reads of stepping, frame by frame to a last frame cut short:
// the same counts, positions, shown frames and native samples.
TEST(ReadUnpacking, PlaybackReadsTheFramesThatPlainReadsRead) {
    TempDir dir;
    for (const char* name : {"yuyv422", "nv12", "yuv420p10le", "p010le", "yuv420p"}) {
        SCOPED_TRACE(name);
        CVidSeq plain, played;
        for (CVidSeq* seq : {&plain, &played}) {
            seq->SetLayout(*LayoutFromName(name));
            seq->m_nReqWidth = kWidth;
            seq->m_nReqHeight = kHeight;
            seq->ApplyGeometry();
        }
        const std::vector<uint8_t> bytes = RandomBytes(2 * size_t(plain.m_nFrameBytes) + 100000, 8);
        const std::string path = dir.Write(std::string(name) + ".yuv", bytes);
        CFile plainFile, playedFile;
        ASSERT_TRUE(plainFile.Open(path, CFile::kSequenceOpenFlags));
        ASSERT_TRUE(playedFile.Open(path, CFile::kSequenceOpenFlags));
        plain.m_pFile = &plainFile;
        played.m_pFile = &playedFile;
        CVidSeq::AheadFrame ahead = played.NewAheadFrame(false);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const uint32_t expected = plain.ReadFrame();
            ASSERT_EQ(played.ReadAhead(false, ahead, ReadForPlayback), expected);
            played.TakeAhead(false, ahead);
            EXPECT_EQ(playedFile.GetPosition(), plainFile.GetPosition());
            const FrameSamples a = plain.PrimarySamples(), b = played.PrimarySamples();
            const auto shownBytes = size_t(plain.ShownGeometry().shownBytes);
            EXPECT_EQ(std::memcmp(a.shown[0], b.shown[0], shownBytes), 0);
            if (a.native[0]) {
                const size_t samples = size_t(
                    NativeSamples(*ComputeLayoutGeometry(plain.GeometryLayout(), kWidth, kHeight)));
                EXPECT_EQ(std::memcmp(a.native[0], b.native[0], 2 * samples), 0);
            }
        }
        plain.m_pFile = played.m_pFile = nullptr;
    }
}

} // namespace
