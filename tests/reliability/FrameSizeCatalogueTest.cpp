// Frame sizes from the command line and from the settings, from nothing to more than the engine
// can count, and sizes the memory cannot hold.
#include "tests/app/AppTestSupport.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/TempDir.h"

#include "resources/Resource.h"

#include <QThreadPool>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

struct SizeCase {
    const char *width, *height;
    bool b444;
    int32_t expectedWidth, expectedHeight;
    bool refused; // reported as too large, the default used instead
};

// Accepted sizes are used and stored; sizes that are not positive fall back to 352x288
// silently; sizes whose byte counts do not fit 32 bits fall back with a message.
const SizeCase kSizes[] = {
    {"0", "0", false, 352, 288, false},
    {"0", "144", false, 352, 288, false},
    {"176", "0", false, 352, 288, false},
    {"1", "1", false, 1, 1, false},
    {"2", "1", false, 2, 1, false},
    {"1", "2", true, 1, 2, false},
    {"8192", "8192", true, 8192, 8192, false},
    {"100000", "100000", false, 352, 288, true},
    {"2147483647", "1", false, 352, 288, true},
    {"2147483647", "2147483647", true, 352, 288, true},
    {"46341", "46341", false, 352, 288, true},
};

class FrameSizeCatalogueTest : public GuiTest {
protected:
    void ExpectSize(const SizeCase& c) {
        EXPECT_EQ(Doc().m_seq.m_nWidth, c.expectedWidth);
        EXPECT_EQ(Doc().m_seq.m_nHeight, c.expectedHeight);
        EXPECT_EQ(Stored("width").toInt(), c.expectedWidth);
        EXPECT_EQ(Stored("height").toInt(), c.expectedHeight);
        ASSERT_TRUE(Doc().m_seq.m_pDisplayBits);
        ASSERT_TRUE(Doc().m_seq.m_pFrame);
        if (c.refused) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_NE(m_messages[0].find("352x288"), std::string::npos) << m_messages[0];
        } else {
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        }
    }
    int StartWithTooLittleMemory();
    int ChangeSizeWithTooLittleMemory();
    int LeaveTooLittleRoom();
};

// Numbers past 32 bits: the command line reads them as the largest value (refused as too large),
// the settings as a value of the wrong type (the default).
const SizeCase kPast32BitsOnTheCommandLine{"99999999999", "99999999999", false, 352, 288, true};
const SizeCase kPast32BitsInTheSettings{"99999999999", "99999999999", false, 352, 288, false};

TEST_F(FrameSizeCatalogueTest, FromTheCommandLine) {
    std::vector<SizeCase> cases(std::begin(kSizes), std::end(kSizes));
    cases.push_back(kPast32BitsOnTheCommandLine);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height + (c.b444 ? " 4:4:4" : ""));
        Store("enable444", c.b444 ? "1" : "0");
        m_messages.clear();
        ASSERT_TRUE(Start({c.width, c.height}));
        ExpectSize(c);
        Exit();
    }
}

TEST_F(FrameSizeCatalogueTest, FromTheSettings) {
    std::vector<SizeCase> cases(std::begin(kSizes), std::end(kSizes));
    cases.push_back(kPast32BitsInTheSettings);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height + (c.b444 ? " 4:4:4" : ""));
        Store("width", c.width);
        Store("height", c.height);
        Store("enable444", c.b444 ? "1" : "0");
        m_messages.clear();
        ASSERT_TRUE(Start());
        ExpectSize(c);
        Exit();
    }
}

// A word starting with '-' is a switch, so a negative size on the command line is no size: one
// word counts, which names a file only when it is the last word; the size comes from the
// settings.
TEST_F(FrameSizeCatalogueTest, ANegativeSizeOnTheCommandLineIsASwitch) {
    Store("width", "640");
    Store("height", "480");
    ASSERT_TRUE(Start({"352", "-288"}));
    EXPECT_EQ(App().m_cmdInfo.m_nParamCount, 1);
    EXPECT_EQ(Doc().m_seq.m_nWidth, 640);
    EXPECT_EQ(Doc().m_seq.m_nHeight, 480);
    EXPECT_EQ(m_messages, std::vector<std::string>{"No file name was given."});

    m_messages.clear();
    ASSERT_TRUE(Start({"-352", "288"})); // "288" alone: a file of that name
    EXPECT_EQ(Doc().m_seq.m_nWidth, 640);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("288 was not found"), std::string::npos) << m_messages[0];
}

// In a child process whose address space ends 512 MiB above what it uses: 8192x8192 in 4:4:4
// needs 384 MiB of buffers, and the toolkit keeps 256 MiB of room. Exits 0 when the refusal was
// clean.
int FrameSizeCatalogueTest::StartWithTooLittleMemory() {
    Store("enable444", "1");
    // Qt paints large areas on its pool threads and waits for them; a thread that cannot be made
    // for want of address space would leave the paint waiting for ever. Small stacks leave room.
    QThreadPool::globalInstance()->setStackSize(256 * 1024);
    const rlimit limit{AddressSpaceInUse() + (512u << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    if (!Start({"8192", "8192"})) return 3;
    ExpectSize({"8192", "8192", true, 352, 288, true});
    if (!m_messages.empty() && m_messages[0].find("memory") == std::string::npos) return 4;
    Exit();
    return ::testing::Test::HasFailure() ? 5 : 0;
}

// In a child process: a sequence at frame 2 of 32x32, then 8192x8192 in 4:4:4 asked for with
// 512 MiB of address space left (384 MiB of buffers and the toolkit's 256 MiB do not fit). Exits 0
// when the request was refused with everything as it was.
int FrameSizeCatalogueTest::ChangeSizeWithTooLittleMemory() {
    if (!Start({"32", "32"})) return 2;
    TempDir dir;
    std::vector<uint8_t> bytes(3 * 1536, 128);
    for (int i = 1536; i < 1536 + 1024; ++i)
        bytes[static_cast<size_t>(i)] = 200; // frame 2 is brighter
    if (!App().OpenDocumentFile(dir.Write("clip.yuv", bytes))) return 3;
    Frame().OnCommand(ID_SEQ_STEPFWD);
    CVidSeq& seq = Doc().m_seq;
    const uint8_t* bits = seq.m_pDisplayBits.get();
    const std::vector<uint8_t> picture(bits, bits + seq.m_bih.biSizeImage);

    QThreadPool::globalInstance()->setStackSize(256 * 1024);
    const rlimit limit{AddressSpaceInUse() + (512u << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 4;
    seq.m_nReqWidth = 8192; // as the custom size dialog's OK leaves it
    seq.m_nReqHeight = 8192;
    seq.m_b444 = TRUE;
    Doc().ApplyFrameSize();

    EXPECT_EQ(m_messages.size(), 1u);
    if (!m_messages.empty()) {
        EXPECT_NE(m_messages[0].find("memory"), std::string::npos) << m_messages[0];
        EXPECT_NE(m_messages[0].find("keeps 32x32"), std::string::npos) << m_messages[0];
    }
    EXPECT_EQ(seq.m_nWidth, 32);
    EXPECT_EQ(seq.m_nReqWidth, 32);
    EXPECT_EQ(seq.m_b444, FALSE);
    EXPECT_EQ(seq.m_pDisplayBits.get(), bits);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), seq.m_pDisplayBits.get()));
    EXPECT_EQ(Frame().m_nFrameNumber, 2);
    EXPECT_EQ(seq.m_pFile->GetPosition(), 2u * 1536u);
    EXPECT_TRUE(seq.m_bReady);
    EXPECT_EQ(Stored("width"), "32");
    Exit();
    return ::testing::Test::HasFailure() ? 5 : 0;
}

int FrameSizeCatalogueTest::LeaveTooLittleRoom() {
    if (!Start({"32", "32"})) return 2;
    CVidSeq& seq = Doc().m_seq;
    const uint8_t* bits = seq.m_pDisplayBits.get();
    QThreadPool::globalInstance()->setStackSize(256 * 1024);
    const rlimit limit{AddressSpaceInUse() + (300u << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    seq.m_nReqWidth = 4096;
    seq.m_nReqHeight = 4096;
    Doc().ApplyFrameSize();
    EXPECT_EQ(m_messages.size(), 1u);
    if (!m_messages.empty()) {
        EXPECT_NE(m_messages[0].find("not enough memory for the frame size 4096x4096"),
                  std::string::npos)
            << m_messages[0];
    }
    EXPECT_EQ(seq.m_nWidth, 32);
    EXPECT_EQ(seq.m_nReqWidth, 32);
    EXPECT_EQ(seq.m_pDisplayBits.get(), bits);
    Exit();
    return ::testing::Test::HasFailure() ? 5 : 0;
}

TEST_F(FrameSizeCatalogueTest, ASizeThatLeavesTheToolkitTooLittleRoomIsRefused) {
    if (kSanitized)
        GTEST_SKIP() << "sanitizers reserve more address space than the limit this test sets";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(LeaveTooLittleRoom()), testing::ExitedWithCode(0), "");
}

TEST_F(FrameSizeCatalogueTest, MemoryTooSmallForASizeChangeKeepsTheSequenceAsItWas) {
    if (kSanitized)
        GTEST_SKIP() << "sanitizers reserve more address space than the limit this test sets";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ChangeSizeWithTooLittleMemory()), testing::ExitedWithCode(0), "");
}

TEST_F(FrameSizeCatalogueTest, MemoryTooSmallForTheSizeFallsBackWithAMessage) {
    if (kSanitized)
        GTEST_SKIP() << "sanitizers reserve more address space than the limit this test sets";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(StartWithTooLittleMemory()), testing::ExitedWithCode(0), "");
}

} // namespace
