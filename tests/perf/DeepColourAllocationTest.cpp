// Nothing is allocated per frame while 10-bit frames are converted from their native samples in a
// standard colour choice, nor when the choice changes between frames: the conversions are
// formulas without tables, kept in storage of their own. The frame is 1920x1080, so that it is
// composed in bands across the cores.
#include "tests/app/AppTestSupport.h"
#include "tests/perf/CountingAllocator.h"
#include "tests/support/TempDir.h"

#include "engine/ComposeDeep.h"
#include "formats/PixelLayout.h"
#include "platform/CFile.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 3;

// yuv420p10le frames whose samples differ from frame to frame and stay within 10 bits.
std::vector<uint8_t> TenBitClip() {
    const size_t samples = size_t(kWidth) * kHeight * 3 / 2 * kFrames;
    std::vector<uint8_t> bytes(2 * samples);
    for (size_t i = 0; i < samples; ++i) {
        const uint16_t v = uint16_t((i * 7 + i / 4096) & 1023);
        bytes[2 * i] = uint8_t(v & 0xFF);
        bytes[2 * i + 1] = uint8_t(v >> 8);
    }
    return bytes;
}

class DeepColourAllocationTest : public GuiTest {
protected:
    void TearDown() override {
        if (m_app) Doc().m_seq.m_pFile = nullptr; // the file is this fixture's
        GuiTest::TearDown();
    }

    void OpenClip() {
        CVidSeq& seq = Doc().m_seq;
        ASSERT_TRUE(m_file.Open(m_dir.Write("clip.yuv", TenBitClip()), CFile::kSequenceOpenFlags));
        seq.m_pFile = &m_file;
        seq.SetLayout(*LayoutFromName("yuv420p10le"));
        seq.m_colour = ColourChoice::Bt709Limited;
        seq.ApplyGeometry();
        QCoreApplication::processEvents();
    }

    // One frame as playback reads and composes it, from frame 1 again at the end of the clip.
    void ComposeNextFrame() {
        CVidSeq& seq = Doc().m_seq;
        const uint32_t frameBytes = uint32_t(seq.m_nFrameBytes);
        if (seq.ReadFrame() < frameBytes) {
            m_file.Seek(0, CFile::begin);
            ASSERT_EQ(seq.ReadFrame(), frameBytes);
        }
        seq.Compose();
    }

    TempDir m_dir;
    CFile m_file;
};

TEST_F(DeepColourAllocationTest, FramesAndChoiceChangesAllocateNothing) {
    ASSERT_TRUE(Start({"1920", "1080"}));
    OpenClip();
    ComposeNextFrame();
    ASSERT_TRUE(ComposesDeep(Doc().m_seq.PrimarySamples(), ColourChoice::Bt709Limited));

    counting::Start();
    for (const ColourChoiceInfo& info : ColourChoices()) {
        Doc().m_seq.m_colour = info.choice;
        for (int i = 0; i < 5; ++i)
            ComposeNextFrame();
    }
    const counting::Counts counts = counting::Stop();

    EXPECT_EQ(counts.program, 0u) << counting::DescribeProgramAllocations(counts);
}

} // namespace
