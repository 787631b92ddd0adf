// Large frames are read in pieces on several threads: the bytes and the count are those of one
// plain read, at the end of the file too, and an error in any piece is the read's error.
#include "platform/CFile.h"
#include "platform/CFileException.h"
#include "playback/FrameReadAhead.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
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

} // namespace
