// The reconfiguration after a size or chroma change: the window refitted, every open file back at
// frame 1 at the new size, the size stored; a size the engine cannot hold changes nothing.
#include "tests/app/AppTestSupport.h"

#include "platform/Dib.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

class FrameSizeTest : public GuiTest {
protected:
    // `count` 4:2:0 frames of width x height; every byte of frame k (from 1) holds 40 * k.
    std::string WriteSequence(const std::string& name, int width, int height, int count) {
        const size_t frameBytes = size_t(3) * width * height / 2;
        std::vector<uint8_t> bytes(frameBytes * count);
        for (int k = 0; k < count; ++k)
            std::fill_n(bytes.begin() + frameBytes * k, frameBytes, uint8_t(40 * (k + 1)));
        return m_dir.Write(name, bytes);
    }

    // The primary file opened as the document holds it, standing after frame `frame`.
    void OpenPrimary(const std::string& path, int frame) {
        CFileException error;
        CVidSeq& seq = Doc().m_seq;
        seq.m_pFile = Doc().GetFile(path, CFile::kSequenceOpenFlags, &error);
        ASSERT_NE(seq.m_pFile, nullptr);
        seq.m_pFile->Seek(int64_t{frame} * seq.m_nFrameBytes, CFile::begin);
        Frame().m_nFrameNumber = frame;
        Frame().m_dMeasuredFps = 24.5;
    }

    void OpenDual(const std::string& path, int frame) {
        CVidSeq& seq = Doc().m_seq;
        seq.m_pDualFile = std::make_unique<CFile>();
        ASSERT_TRUE(seq.m_pDualFile->Open(path, CFile::kSequenceOpenFlags));
        seq.m_pDualFile->Seek(int64_t{frame} * seq.m_nFrameBytes, CFile::begin);
    }

    void RequestSize(int32_t width, int32_t height) {
        Doc().m_seq.m_nReqWidth = width;
        Doc().m_seq.m_nReqHeight = height;
    }

    // The view's window for a displayed picture: 10 more than the picture inside its border, and
    // as wide as the bars need where the picture is narrower.
    QSize FittedView(int width, int height) const {
        const int border = 2 * View().frameWidth();
        return AtLeastBarsWide({width + 10 + border, height + 10 + border});
    }

    // Whether every pixel of the display bitmap has the colour of its first one.
    bool BitmapIsUniform() const {
        const CVidSeq& seq = Doc().m_seq;
        const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
        const uint8_t* bits = seq.m_pDisplayBits.get();
        for (int y = 0; y < seq.m_bih.biHeight; ++y)
            for (int x = 0; x < seq.m_bih.biWidth; ++x)
                if (std::memcmp(bits + y * pitch + 3 * x, bits, 3) != 0) return false;
        return true;
    }

    // Whether the right half of every bitmap row repeats its left half.
    bool HalvesMatch() const {
        const CVidSeq& seq = Doc().m_seq;
        const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
        const size_t half = size_t(3) * seq.m_nWidth;
        const uint8_t* bits = seq.m_pDisplayBits.get();
        for (int y = 0; y < seq.m_bih.biHeight; ++y)
            if (std::memcmp(bits + y * pitch, bits + y * pitch + half, half) != 0) return false;
        return true;
    }

    TempDir m_dir;
};

// Frame 1 of the file, cut at the new size: here the first 38016 bytes, all from frame 1 of the
// 352x288 sequence.
TEST_F(FrameSizeTest, ShowsFrameOneAtTheNewSize) {
    ASSERT_TRUE(Start({"352", "288"}));
    OpenPrimary(WriteSequence("clip.yuv", 352, 288, 3), 3);
    CVidSeq& seq = Doc().m_seq;

    RequestSize(176, 144);
    Doc().ApplyFrameSize();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(seq.m_nWidth, 176);
    EXPECT_EQ(seq.m_nHeight, 144);
    EXPECT_EQ(seq.m_nFrameBytes, 38016);
    EXPECT_EQ(seq.m_bih.biWidth, 176);
    EXPECT_EQ(seq.m_pFile->GetPosition(), 38016u);
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_EQ(Frame().m_dMeasuredFps, 0.0);
    EXPECT_EQ(seq.m_pFrame[0], 40);
    EXPECT_EQ(seq.m_pFrame[38015], 40);
    // Composed: one colour everywhere, not the start-up gradient.
    EXPECT_TRUE(BitmapIsUniform());
    EXPECT_EQ(Stored("width"), "176");
    EXPECT_EQ(Stored("height"), "144");
    EXPECT_EQ(View().size(), FittedView(176, 144));
    EXPECT_FALSE(seq.m_bHScroll);
    EXPECT_FALSE(seq.m_bVScroll);

    // The same size again still starts over at frame 1.
    seq.m_pFile->Seek(2 * 38016, CFile::begin);
    Frame().m_nFrameNumber = 2;
    Doc().ApplyFrameSize();
    EXPECT_EQ(seq.m_pFile->GetPosition(), 38016u);
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
}

// The 4:4:4 toggle with a dual pair: both files back at frame 1 with the longer frame, and the
// window keeps room for two pictures.
TEST_F(FrameSizeTest, BothFilesOfADualPairRestart) {
    ASSERT_TRUE(Start({"176", "144"}));
    CVidSeq& seq = Doc().m_seq;
    seq.m_bDual = TRUE;
    Doc().ApplyFrameSize();
    const std::string path = WriteSequence("pair.yuv", 176, 144, 6);
    OpenPrimary(path, 4);
    OpenDual(path, 4);

    seq.m_b444 = TRUE;
    Doc().ApplyFrameSize();
    EXPECT_EQ(seq.m_nFrameBytes, 3 * 176 * 144);
    EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t{3 * 176 * 144});
    EXPECT_EQ(seq.m_pDualFile->GetPosition(), uint64_t{3 * 176 * 144});
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
    EXPECT_EQ(seq.m_bih.biWidth, 2 * 176);
    EXPECT_EQ(View().size(), FittedView(2 * 176, 144));
    // Both halves show frame 1 read from the same file, which spans two of the 4:2:0 frames.
    EXPECT_EQ(seq.m_pFrame[0], 40);
    EXPECT_EQ(seq.m_pFrame[3 * 176 * 144 - 1], 80);
    EXPECT_EQ(seq.m_pDualFrame[3 * 176 * 144 - 1], 80);
    EXPECT_FALSE(BitmapIsUniform());
    EXPECT_TRUE(HalvesMatch());
}

// Without a file the start-up picture is drawn at the new size and the frame number stays.
TEST_F(FrameSizeTest, WithoutAFileTheStartupPictureIsRedrawn) {
    for (const BOOL zoom : {FALSE, TRUE}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(Start());
        CVidSeq& seq = Doc().m_seq;
        if (zoom) Doc().OnSeqZoom();
        const int z = zoom ? 2 : 1;
        Frame().m_nFrameNumber = 7;

        RequestSize(176, 144);
        Doc().ApplyFrameSize();
        EXPECT_EQ(seq.m_bih.biWidth, 176);
        EXPECT_EQ(seq.m_bih.biHeight, 144);
        EXPECT_EQ(Frame().m_nFrameNumber, 7);
        EXPECT_EQ(Stored("width"), "176");
        EXPECT_EQ(Stored("height"), "144");
        // With zoom on the window fits the doubled picture.
        EXPECT_EQ(View().size(), FittedView(z * 176, z * 144));

        // The start-up picture at the margin: top-left blue 144, bottom-right 144 too.
        const QImage shot = View().grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 0, 144));
        EXPECT_EQ(shot.pixel(5 + z * 176 - 1, 5 + z * 144 - 1), qRgb(0, 0, 144));
        EXPECT_EQ(shot.pixel(5, 5 + z * 144 - 1), qRgb(0, 0, 70));
        EXPECT_EQ(shot.pixel(5 + z * 176, 5), View().ActiveBorderColour().rgb());
    }
}

// A size whose byte counts do not fit 32 bits: a message, and the size, the picture, the window,
// the file and the settings as they were.
TEST_F(FrameSizeTest, ASizeTheEngineRefusesChangesNothing) {
    struct Case {
        int32_t width, height;
        bool stored444, request444;
        bool dualRequested = false;
    };
    const Case cases[] = {
        {100000, 100000, false, false},
        {2147483647, 2, false, false},
        {100000, 100000, false, true}, // the 4:4:4 toggle goes back too
        {100000, 100000, true, false},
        // A dual pair that finds no room stays one picture.
        {100000, 100000, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Store("enable444", c.stored444 ? "1" : "0");
        ASSERT_TRUE(Start({"176", "144"}));
        CVidSeq& seq = Doc().m_seq;
        ASSERT_EQ(seq.m_b444, c.stored444 ? TRUE : FALSE);
        OpenPrimary(WriteSequence("clip.yuv", 176, 144, 4), 2);
        const uint8_t* bits = seq.m_pDisplayBits.get();
        const int32_t frameBytes = seq.m_nFrameBytes;
        const QSize window = Frame().size();
        m_messages.clear();

        RequestSize(c.width, c.height);
        seq.m_b444 = c.request444 ? TRUE : FALSE;
        seq.m_bDual = c.dualRequested ? TRUE : FALSE;
        Doc().ApplyFrameSize();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("too large"), std::string::npos) << m_messages[0];
        EXPECT_NE(m_messages[0].find("The viewer keeps 176x144."), std::string::npos);
        EXPECT_EQ(seq.m_nReqWidth, 176);
        EXPECT_EQ(seq.m_nReqHeight, 144);
        EXPECT_EQ(seq.m_b444, c.stored444 ? TRUE : FALSE);
        EXPECT_FALSE(seq.m_bDual);
        EXPECT_EQ(seq.m_nWidth, 176);
        EXPECT_EQ(seq.m_nFrameBytes, frameBytes);
        EXPECT_EQ(seq.m_pDisplayBits.get(), bits);
        EXPECT_EQ(seq.m_pFile->GetPosition(), uint64_t(2 * frameBytes));
        EXPECT_EQ(Frame().m_nFrameNumber, 2);
        EXPECT_EQ(Frame().size(), window);
        EXPECT_EQ(Stored("width"), "176");
        EXPECT_EQ(Stored("height"), "144");

        // The viewer goes on as before: the next size is taken.
        RequestSize(352, 288);
        Doc().ApplyFrameSize();
        EXPECT_EQ(seq.m_nWidth, 352);
        EXPECT_EQ(Frame().m_nFrameNumber, 1);
        EXPECT_EQ(m_messages.size(), 1u);
    }
}

} // namespace
