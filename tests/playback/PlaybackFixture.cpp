/*
 * Sets up a sequence over small temporary files and runs the playback thread on it while the test
 * thread plays the window's part. UseGeometry comes first, because the frame size it sets decides
 * what WriteSequence writes and where ShowFrame seeks. Files are then opened and a frame shown
 * before Play, and WaitForEnd or Stop must finish a run before the next Play.
 */
#include "PlaybackFixture.h"

#include "playback/PlaybackThread.h"

#include <cstdlib>
#include <fstream>

PlaybackFixture::PlaybackFixture() {
    SetTickSource(&ticks);
    seq.m_pMainFrame = &frame;
    seq.m_hViewWnd = &view;
    seq.m_hStopEvent = std::make_unique<CAutoResetEvent>();
    frame.m_nFrameNumber = 1;
    frame.m_dFrameRate = 25.0;

    // mkdtemp fills in the X's in place; if it fails, dir stays empty and the destructor removes
    // nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrand-playback-XXXXXX");
    if (::mkdtemp(pattern.data())) dir = pattern;
}

PlaybackFixture::~PlaybackFixture() {
    // The thread works on seq through a pointer, so it must end before the members are destroyed.
    if (thread) Stop();
    SetTickSource(nullptr);
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

void PlaybackFixture::UseGeometry(bool dual) {
    seq.m_nReqWidth = 8;
    seq.m_nReqHeight = 8;
    seq.m_bDual = dual;
    seq.ApplyGeometry();
}

std::string PlaybackFixture::WriteSequence(const std::string& name, int frames,
                                           uint8_t (*luma)(int), int extraBytes) {
    const auto path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    std::vector<char> bytes(FrameBytes());
    for (int k = 1; k <= frames; ++k) {
        std::fill(bytes.begin(), bytes.begin() + seq.m_nLumaBytes, static_cast<char>(luma(k)));
        // Neutral chroma makes each byte of the composed picture equal the luma.
        std::fill(bytes.begin() + seq.m_nLumaBytes, bytes.end(), static_cast<char>(128));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    out.write(std::string(static_cast<size_t>(extraBytes), '\x7f').data(), extraBytes);
    EXPECT_TRUE(out.good()) << path;
    return path;
}

void PlaybackFixture::OpenPrimary(const std::string& path) {
    ASSERT_TRUE(primary.Open(path, CFile::kSequenceOpenFlags)) << path;
    seq.m_pFile = &primary;
}

void PlaybackFixture::OpenDual(const std::string& path) {
    seq.m_pDualFile = std::make_unique<CFile>();
    ASSERT_TRUE(seq.m_pDualFile->Open(path, CFile::kSequenceOpenFlags)) << path;
}

void PlaybackFixture::ShowFrame(int k) {
    // Frame 3 starts at 2 * FrameBytes(), and reading it leaves the position at 3 * FrameBytes().
    const auto start = static_cast<int64_t>((k - 1) * FrameBytes());
    seq.m_pFile->Seek(start, CFile::begin);
    seq.ReadFrame();
    if (seq.m_bDual) {
        seq.m_pDualFile->Seek(start, CFile::begin);
        seq.ReadDualFrame();
    }
    frame.m_nFrameNumber = k;
    seq.Compose();
}

void PlaybackFixture::Play() {
    ASSERT_FALSE(thread) << "one playback thread at a time";
    // Stop with no thread running leaves the event set, which would end this run early.
    seq.m_hStopEvent->ResetEvent();
    view.Rearm();
    thread = AfxBeginThread(PlaybackThreadProc, &seq, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_TRUE(thread);
    // Set before the thread resumes, or a short run could finish unnoticed and leave WaitForEnd
    // waiting.
    thread->SetOnFinished([this] { view.ThreadFinished(); });
    thread->ResumeThread();
}

void PlaybackFixture::WaitForEnd(const std::function<void()>& betweenMessages) {
    if (!thread) return;
    // Serving comes before Join: a thread waiting for its redraw to be served could never finish.
    view.ServeUntilFinished(betweenMessages);
    thread->Join();
    EXPECT_EQ(thread->ExitCode(), 0u);
    thread.reset();
}

void PlaybackFixture::Stop() {
    seq.m_hStopEvent->SetEvent();
    WaitForEnd();
}

std::vector<uint8_t> PlaybackFixture::DisplayBits() const {
    return {seq.m_pDisplayBits.get(), seq.m_pDisplayBits.get() + seq.m_bih.biSizeImage};
}
