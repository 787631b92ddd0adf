/*
 * Checks how a sequence fills its frame buffers from disk. A table gives file lengths and the byte
 * count expected of each successive read, and one loop runs it through both the primary and the
 * dual path, comparing buffer, count and file position. Two further tests cover a sequence with no
 * file and a file that fails on reading.
 */
#include "EngineTestSupport.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Values run from 1 to 250 and never hit 0. The longest file here has 30 bytes, so its content
// never equals the 128 of black chroma either.
std::vector<uint8_t> Numbered(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(1 + i % 250);
    return bytes;
}

struct ReadCase {
    const char* what;
    size_t fileBytes;
    std::vector<uint32_t> counts; // what each successive read returns
};

// 4 x 2 in 4:2:0: frames of 12 bytes, 8 of them Y.
const ReadCase kReads[] = {
    {"whole frames", 24, {12, 12, 0}},
    {"a trailing partial frame ending in Y", 30, {12, 12, 6, 0}},
    {"a trailing partial frame ending in chroma", 22, {12, 10, 0}},
    {"a file shorter than a frame", 5, {5, 0}},
    {"an empty file", 0, {0, 0}},
};

// Each read brings the file's bytes; what no file byte reached is black (Y 0, chroma 128), never
// what an earlier frame left there.
TEST(ReadFrame, WholePartialAndMissingFrames) {
    for (const bool dual : {false, true})
        for (const ReadCase& c : kReads) {
            SCOPED_TRACE(testing::Message() << c.what << (dual ? " (dual)" : ""));
            TempDir dir;
            const std::vector<uint8_t> content = Numbered(c.fileBytes);
            CVidSeq seq;
            ApplySize(seq, 4, 2, false, dual);
            ASSERT_EQ(seq.m_nFrameBytes, 12);
            CFile primary;
            CFile* file = &primary;
            if (dual) {
                seq.m_pDualFile = std::make_unique<CFile>();
                file = seq.m_pDualFile.get();
            } else {
                seq.m_pFile = &primary;
            }
            ASSERT_TRUE(file->Open(dir.Write("clip.yuv", content), CFile::kSequenceOpenFlags));
            // The pointer is taken once and kept across the reads, so the test also relies on
            // every read filling the same buffer.
            const uint8_t* buffer = dual ? seq.m_pDualFrame.get() : seq.m_pFrame.get();

            size_t position = 0;
            for (const uint32_t expected : c.counts) {
                const uint32_t n = dual ? seq.ReadDualFrame() : seq.ReadFrame();
                ASSERT_EQ(n, expected) << "at " << position;
                for (uint32_t i = 0; i < 12; ++i) {
                    // In the 30-byte file the third read starts at 24 and gets 6 bytes: bytes 0 to
                    // 5 come from the file, 6 and 7 are Y black, and 8 to 11 are 128.
                    const int want = i < n ? content[position + i] : i < 8 ? 0 : 128;
                    ASSERT_EQ(buffer[i], want) << "byte " << i << " of the read at " << position;
                }
                position += n;
                EXPECT_EQ(file->GetPosition(), position);
            }
        }
}

TEST(ReadFrame, WithoutAFileReadsNothing) {
    CVidSeq seq;
    ApplySize(seq, 4, 2, false, true);
    EXPECT_EQ(seq.ReadFrame(), 0u);
    EXPECT_EQ(seq.ReadDualFrame(), 0u);
}

// An operating-system error reaches the caller as CFileException naming the file.
TEST(ReadFrame, AFileThatCannotBeReadRaisesCFileException) {
    TempDir dir;
    CVidSeq seq;
    ApplySize(seq, 4, 2, false);
    CFile file;
    const std::string path = dir.Write("clip.yuv", Numbered(24));
    ASSERT_TRUE(file.Open(path, CFile::kSequenceOpenFlags));
    // Opening first gives the object its path; closing it then makes the read fail while that name
    // is still there to report.
    file.Close();
    seq.m_pFile = &file;
    try {
        seq.ReadFrame();
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_strFileName, path);
    }
}

} // namespace
