// Files that say how to show them: Y4M headers written by FFmpeg and raw files whose names carry
// a size, a rate or a layout, opened by the real document.
#include "tests/app/AppTestSupport.h"

#include "resources/Resource.h"
#include "tests/formats/FfmpegSupport.h"
#include "tests/support/TempDir.h"

#include <cstring>

namespace {

class FileFormatsTest : public GuiTest {
protected:
    std::string Message() const { return Frame().m_strNotice; }
    std::vector<uint8_t> Picture() const {
        const CVidSeq& seq = Doc().m_seq;
        return {seq.m_pDisplayBits.get(), seq.m_pDisplayBits.get() + seq.m_bih.biSizeImage};
    }
    // The picture of `path` opened at w x h in `layout`, name and header aside.
    std::vector<uint8_t> PictureOfRaw(const std::string& path, const char* layout, int w, int h) {
        Doc().m_sizeFromName = false;
        const auto presets = LayoutPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (std::string(presets[i].name) == layout)
                Frame().OnCommand(ID_FORMAT_FIRST + UINT(i));
        Doc().ChooseSize(w, h);
        EXPECT_TRUE(Doc().OnOpenDocument(path));
        Doc().m_sizeFromName = true;
        return Picture();
    }
    TempDir m_dir;
};

// Every chroma tag FFmpeg writes: the size, rate and layout come from the header, the picture is
// that of the same frames raw, and the stored size stays the user's. The width is even: FFmpeg's
// Y4M writer drops the last byte of every chroma row of a deep layout at odd widths.
TEST_F(FileFormatsTest, Y4mFilesOpenWithTheirHeadersSizeRateAndLayout) {
    ASSERT_TRUE(Start({"16", "8"}));
    // FFmpeg's headers say XCOLORRANGE=LIMITED; a conversion the user has chosen keeps the
    // picture that of the same frames raw.
    Doc().ChooseColour(ColourChoice::Builtin);
    const char* layouts[] = {"yuv420p",     "yuv422p",     "yuv444p",     "gray",
                             "yuv420p10le", "yuv422p10le", "yuv444p10le", "yuv420p12le",
                             "yuv420p16le", "gray10le"};
    constexpr int kW = 34, kH = 17, kFrames = 3;
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        const std::string y4m = m_dir.File(std::string("clip_") + layout + ".y4m");
        const std::string raw = m_dir.File(std::string("raw_") + layout + ".bin");
        ASSERT_TRUE(RunFfmpeg("-f lavfi -i testsrc=size=34x17:rate=30000/1001 -frames:v 3 "
                              "-pix_fmt " +
                              std::string(layout) + " -strict -1 -f yuv4mpegpipe " + y4m +
                              " -frames:v 3 -pix_fmt " + layout + " -f rawvideo " + raw));
        const QString storedFormat = Stored("format");
        ASSERT_TRUE(Doc().OnOpenDocument(y4m));
        CVidSeq& seq = Doc().m_seq;
        EXPECT_EQ(seq.m_nWidth, kW);
        EXPECT_EQ(seq.m_nHeight, kH);
        EXPECT_NEAR(Frame().m_dFrameRate, 30000.0 / 1001, 1e-9);
        EXPECT_EQ(NameOfLayout(seq.LayoutInForce()), layout);
        EXPECT_EQ(Stored("width"), "16");
        EXPECT_EQ(Stored("format"), storedFormat);
        std::vector<std::vector<uint8_t>> pictures;
        for (int f = 0; f < kFrames; ++f) {
            pictures.push_back(Picture());
            Frame().OnCommand(ID_SEQ_STEPFWD);
        }
        EXPECT_EQ(Frame().m_nFrameNumber, kFrames); // the end is the last frame
        Frame().OnCommand(ID_SEQ_REWIND);
        EXPECT_EQ(Picture(), pictures[0]);
        Frame().OnCommand(ID_SEQ_END);
        EXPECT_EQ(Frame().m_nFrameNumber, kFrames);
        EXPECT_EQ(Picture(), pictures[kFrames - 1]);
        EXPECT_NE(pictures[0], pictures[1]);

        EXPECT_EQ(PictureOfRaw(raw, layout, kW, kH), pictures[0]);
        Frame().OnCommand(ID_SEQ_END);
        EXPECT_EQ(Picture(), pictures[kFrames - 1]);
        EXPECT_EQ(Stored("width"), "34");
        Doc().ChooseSize(16, 8);
    }
    EXPECT_TRUE(m_messages.empty());
}

std::string Header(const std::string& params) {
    return "YUV4MPEG2 " + params + "\n";
}

// A header that cannot be understood is refused, naming the file and the field; the sequence on
// display stays.
TEST_F(FileFormatsTest, BadY4mHeadersAreRefusedAndTheSequenceStays) {
    ASSERT_TRUE(Start({"16", "8"}));
    ASSERT_TRUE(
        Doc().OnOpenDocument(m_dir.Write("first.yuv", std::vector<uint8_t>(16 * 8 * 3, 77))));
    const std::vector<uint8_t> shown = Picture();
    const std::pair<std::string, const char*> cases[] = {
        {Header("W4 H4 C411") + "FRAME\n", "clip.y4m: unknown colour space 'C411'."},
        {"YUV4MPEG2 W4 H", "clip.y4m: header cut short."},
        {"YUV4MPEG2 W4 H4 " + std::string(9000, 'X'),
         "clip.y4m: header too long (no end of line)."},
        {Header("W0 H4") + "FRAME\n", "clip.y4m: bad width 'W0'."},
        {Header("W-3 H4") + "FRAME\n", "clip.y4m: bad width 'W-3'."},
        {Header("W4 H4000000") + "FRAME\n", "clip.y4m: bad height 'H4000000'."},
        {Header("W4 H4 Zq") + "FRAME\n", "clip.y4m: unknown header field 'Zq'."},
        {"RIFF", "clip.y4m: not a YUV4MPEG2 stream."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(message);
        m_messages.clear();
        EXPECT_FALSE(Doc().OnOpenDocument(m_dir.Write("clip.y4m", {text.begin(), text.end()})));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], message);
        EXPECT_EQ(Doc().m_seq.m_pFile->GetFileName(), "first.yuv");
        EXPECT_EQ(Doc().m_seq.m_nWidth, 16);
        EXPECT_EQ(Picture(), shown);
    }
}

// A FRAME marker missing mid-file ends the sequence there: the frames before it are shown, End
// goes to the last of them.
TEST_F(FileFormatsTest, AMissingFrameMarkerEndsTheSequence) {
    ASSERT_TRUE(Start({"16", "8"}));
    std::string text = Header("W2 H2 F25:1 C444");
    for (int f = 0; f < 5; ++f)
        text += (f == 3 ? "" : "FRAME\n") + std::string(12, char(10 + 40 * f));
    ASSERT_TRUE(Doc().OnOpenDocument(m_dir.Write("cut.y4m", {text.begin(), text.end()})));
    EXPECT_EQ(Doc().m_seq.m_nWidth, 2);
    EXPECT_DOUBLE_EQ(Frame().m_dFrameRate, 25.0);
    Frame().OnCommand(ID_SEQ_END);
    EXPECT_EQ(Frame().m_nFrameNumber, 3);
    EXPECT_EQ(Doc().m_seq.m_pFrame[0], 90);
    Frame().OnCommand(ID_SEQ_STEPFWD);
    EXPECT_EQ(Frame().m_nFrameNumber, 3);
    Frame().OnCommand(ID_SEQ_REWIND);
    for (int i = 0; i < 5; ++i)
        Frame().OnCommand(ID_SEQ_STEPFWD);
    EXPECT_EQ(Frame().m_nFrameNumber, 3);
    EXPECT_EQ(Doc().m_seq.m_pFrame[0], 90);
}

// The name's size, rate and layout are shown and said, never stored; the next file without them
// is shown at the user's own size again; with "Size from File Name" off nothing is taken.
TEST_F(FileFormatsTest, TheNameGivesTheSizeRateAndLayout) {
    Store("width", "352");
    Store("height", "288");
    ASSERT_TRUE(Start());
    const double storedRate = Frame().m_dFrameRate;
    ASSERT_TRUE(Doc().OnOpenDocument(
        m_dir.Write("clip_176x144_50fps_nv12.yuv", std::vector<uint8_t>(176 * 144 * 3, 16))));
    EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
    EXPECT_EQ(Doc().m_seq.m_nHeight, 144);
    EXPECT_DOUBLE_EQ(Frame().m_dFrameRate, 50.0);
    EXPECT_EQ(NameOfLayout(Doc().m_seq.LayoutInForce()), "nv12");
    EXPECT_NE(Message().find("Size 176x144, 50 fps and format nv12 from the file name"),
              std::string::npos)
        << Message();
    EXPECT_EQ(Stored("width"), "352");
    EXPECT_FALSE(IsStored("format"));

    ASSERT_TRUE(Doc().OnOpenDocument(m_dir.Write("plain.yuv", std::vector<uint8_t>(1000))));
    EXPECT_EQ(Doc().m_seq.m_nWidth, 352);
    EXPECT_EQ(NameOfLayout(Doc().m_seq.LayoutInForce()), "yuv420p");
    EXPECT_DOUBLE_EQ(Frame().m_dFrameRate, storedRate);

    Frame().OnCommand(ID_SEQ_SIZEFROMNAME);
    ASSERT_TRUE(Doc().OnOpenDocument(m_dir.File("clip_176x144_50fps_nv12.yuv")));
    EXPECT_EQ(Doc().m_seq.m_nWidth, 352);
    EXPECT_EQ(NameOfLayout(Doc().m_seq.LayoutInForce()), "yuv420p");
}

// A size and rate on the command line come before the name's.
TEST_F(FileFormatsTest, TheCommandLineSizeComesBeforeTheName) {
    const std::string path =
        m_dir.Write("clip_176x144_50fps.yuv", std::vector<uint8_t>(176 * 144 * 3, 16));
    ASSERT_TRUE(Start({"88", "72", "12", path.c_str()}));
    EXPECT_EQ(Doc().m_seq.m_nWidth, 88);
    EXPECT_DOUBLE_EQ(Frame().m_dFrameRate, 12.0);
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    EXPECT_EQ(Doc().m_seq.m_nWidth, 176); // opened again later, the name counts
}

// Two files of different layouts side by side: the same frames in yuv420p and nv12 show the same
// picture, their difference is 0 everywhere; the primary's size wins and the message says so.
TEST_F(FileFormatsTest, ADualFileOfAnotherLayout) {
    ASSERT_TRUE(Start({"16", "8"}));
    const std::string ref = m_dir.File("a_32x16.yuv"), nv12 = m_dir.File("b_32x16_nv12.yuv");
    ASSERT_TRUE(WriteTestClips(32, 16, 2, {{ref, "yuv420p", ""}}));
    ASSERT_TRUE(ConvertClip(ref, "yuv420p", 32, 16, {{nv12, "nv12", ""}}));
    ASSERT_TRUE(Doc().OnOpenDocument(ref));
    Doc().OpenDualFile(nv12);
    CVidSeq& seq = Doc().m_seq;
    ASSERT_TRUE(seq.m_bDual);
    EXPECT_EQ(NameOfLayout(seq.DualLayoutInForce()), "nv12");
    seq.m_bDelta = TRUE;
    for (int f = 0; f < 2; ++f) {
        seq.Compose();
        const int pitch = int(seq.m_bih.biSizeImage) / seq.m_bih.biHeight;
        for (int k = 0; k < 16; ++k)
            for (int b = 0; b < 3 * 32; ++b)
                ASSERT_EQ(seq.m_pDisplayBits[size_t(k * pitch + 3 * 32 + b)], 128) << k << " " << b;
        Frame().OnCommand(ID_SEQ_STEPFWD);
    }
    EXPECT_EQ(Frame().m_nFrameNumber, 2);

    const std::string other = m_dir.Write("c_16x8_yuyv422.yuv", std::vector<uint8_t>(32 * 16 * 2));
    Doc().OpenDualFile(other);
    EXPECT_EQ(seq.m_nWidth, 32);
    EXPECT_EQ(NameOfLayout(seq.DualLayoutInForce()), "yuyv422");
    EXPECT_NE(Message().find("c_16x8_yuyv422.yuv is 16x8; it is shown at the primary's 32x16"),
              std::string::npos)
        << Message();
}

} // namespace

namespace {

// A Y4M stream's records are as long as its own frames, so a dual stream is read at its own size
// only: refused beside a primary of another size, and closed when the primary's size changes.
class DualStreamSizeTest : public FileFormatsTest {
protected:
    std::string Stream(const char* name, int w, int h, int frames) {
        const int frameBytes = w * h * 3 / 2;
        std::string text = Header("W" + std::to_string(w) + " H" + std::to_string(h));
        for (int f = 0; f < frames; ++f)
            text += "FRAME\n" + std::string(size_t(frameBytes), 'a');
        return m_dir.Write(name, {text.begin(), text.end()});
    }
    std::string Raw(const char* name, int w, int h) {
        return m_dir.Write(name, std::vector<uint8_t>(size_t(w * h * 3 / 2 * 2), 90));
    }
};

TEST_F(DualStreamSizeTest, ADualStreamOfAnotherSizeIsRefused) {
    ASSERT_TRUE(Start({"16", "8"}));
    ASSERT_TRUE(Doc().OnOpenDocument(Raw("left.yuv", 16, 8)));
    const std::vector<uint8_t> shown = Picture();
    m_messages.clear();
    Doc().OpenDualFile(Stream("right.y4m", 32, 16, 2));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "right.y4m: its header gives 32x16, and a Y4M stream is shown only at "
                             "its own size, not at 16x8.");
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_EQ(Frame().m_strCaption, "left.yuv");
    EXPECT_EQ(Picture(), shown);
}

TEST_F(DualStreamSizeTest, ANewSizeClosesADualStreamOfAnotherSize) {
    ASSERT_TRUE(Start({"16", "8"}));
    const std::string stream = Stream("right.y4m", 16, 8, 2);
    const auto dualOn = [&] {
        Doc().OpenDualFile(stream);
        ASSERT_TRUE(Doc().m_seq.m_bDual);
        EXPECT_GE(Doc().m_seq.m_bih.biWidth, 2 * 16);
    };
    ASSERT_TRUE(Doc().OnOpenDocument(Raw("left.yuv", 16, 8)));
    dualOn();

    // A new primary at the stream's size keeps it; one of another size shows alone.
    ASSERT_TRUE(Doc().OnOpenDocument(Raw("same_16x8.yuv", 16, 8)));
    EXPECT_TRUE(Doc().m_seq.m_bDual);
    ASSERT_TRUE(Doc().OnOpenDocument(Raw("big_32x16.yuv", 32, 16)));
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_EQ(Doc().m_seq.m_nWidth, 32);
    EXPECT_EQ(Frame().m_strCaption, "big_32x16.yuv");
    EXPECT_NE(Message().find("right.y4m is 16x8 by its header, so dual viewing was closed"),
              std::string::npos)
        << Message();

    // So does a size the user chooses.
    ASSERT_TRUE(Doc().OnOpenDocument(Raw("left.yuv", 16, 8)));
    dualOn();
    Doc().ChooseSize(32, 16);
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_EQ(Doc().m_seq.m_nWidth, 32);
    EXPECT_NE(Message().find("right.y4m is 16x8 by its header, so dual viewing was closed"),
              std::string::npos)
        << Message();
}

} // namespace
