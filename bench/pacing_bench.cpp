// How closely playback keeps a desired rate: the playback thread, with the real clock, plays a
// small clip in a loop at 23.976, 25, 29.97, 30, 59.94, 60 and 120 frames per second for a while
// (10 seconds by default, or the number of seconds given as the first argument), all at once,
// each with its own sequence. Each frame fits its interval with room to spare, and frame deadlines
// keep the interval's fraction, so the rate achieved must be the rate asked for within 0.1%.
// Printed for each rate: the whole-millisecond interval the frames alternate around, the rate
// asked for, the rate counted over the whole run (frames between the first and the last redraw
// per second), the range of the once-a-second measured rate the status bar shows, and the
// deviation.
#include "engine/VidSeq.h"
#include "platform/CFile.h"
#include "platform/TickCount.h"
#include "playback/FrameDeadlines.h"
#include "playback/PlaybackThread.h"
#include "window/MainFrameState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 176, kHeight = 144, kFrames = 25;

// Handles the playback thread's messages on that thread itself: each redraw request is recorded
// into room reserved beforehand, so that the measuring costs the loop nothing.
class PacingView : public CMessageTarget {
public:
    PacingView(const CMainFrameState& frame, size_t room) : m_frame(frame) {
        m_times.reserve(room);
        m_measured.reserve(room);
    }

    LRESULT SendMessage(unsigned message, WPARAM, LPARAM) override {
        if (message == WM_USER && m_times.size() < m_times.capacity()) {
            m_times.push_back(Clock::now());
            m_measured.push_back(m_frame.m_dMeasuredFps);
        }
        if (message == WM_USER + 1) m_ended = true;
        return 0;
    }

    const std::vector<Clock::time_point>& Times() const { return m_times; }
    const std::vector<double>& Measured() const { return m_measured; }
    bool Ended() const { return m_ended; }

private:
    const CMainFrameState& m_frame;
    std::vector<Clock::time_point> m_times;
    std::vector<double> m_measured;
    std::atomic<bool> m_ended{false};
};

std::string WriteClip(const std::filesystem::path& folder) {
    const std::string path = (folder / "pacing.yuv").string();
    std::vector<char> bytes(size_t(kWidth) * kHeight * 3 / 2 * kFrames);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// One playback at `rate` over the clip.
class Playback {
public:
    Playback(double rate, const std::string& clip, int seconds)
        : m_rate(rate), m_view(m_frame, size_t(rate * (seconds + 2))) {
        m_frame.m_dFrameRate = rate;
        m_seq.m_pMainFrame = &m_frame;
        m_seq.m_nReqWidth = kWidth;
        m_seq.m_nReqHeight = kHeight;
        m_seq.ApplyGeometry();
        if (!m_file.Open(clip, CFile::kSequenceOpenFlags)) std::exit(1);
        m_seq.m_pFile = &m_file;
        m_seq.m_bLoop = TRUE;
        m_seq.m_hStopEvent = std::make_unique<CAutoResetEvent>();
        m_seq.m_hViewWnd = &m_view;
    }
    ~Playback() { m_seq.m_pFile = nullptr; }

    void Start() {
        m_thread = std::thread([this] { PlaybackThreadProc(&m_seq); });
    }
    void Stop() {
        m_seq.m_hStopEvent->SetEvent();
        m_thread.join();
    }

    void Report() const {
        const int32_t interval = FrameIntervalMs(m_rate);
        const double expected = m_rate;
        const auto& times = m_view.Times();
        if (times.size() < 2) {
            std::printf("%8.3f fps: no frames\n", m_rate);
            return;
        }
        const double seconds = std::chrono::duration<double>(times.back() - times.front()).count();
        const double counted = double(times.size() - 1) / seconds;
        // The status bar's figure, once the first second has been measured.
        double low = 1e9, high = 0;
        for (const double m : m_view.Measured())
            if (m > 0) {
                low = std::min(low, m);
                high = std::max(high, m);
            }
        const double deviation = 100.0 * (counted - expected) / expected;
        std::printf("%8.3f fps  %5d ms  %9.3f  %9.3f  %7.3f .. %-7.3f  %+7.3f%%  %s\n", m_rate,
                    interval, expected, counted, low, high, deviation,
                    std::fabs(deviation) <= 0.1 ? "within 0.1%" : "OFF BY MORE THAN 0.1%");
    }

private:
    const double m_rate;
    CMainFrameState m_frame;
    CVidSeq m_seq;
    CFile m_file;
    PacingView m_view;
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ostrand-pacing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string clip = WriteClip(folder);

    std::vector<std::unique_ptr<Playback>> playbacks;
    for (const double rate : {23.976, 25.0, 29.97, 30.0, 59.94, 60.0, 120.0})
        playbacks.push_back(std::make_unique<Playback>(rate, clip, seconds));
    for (auto& p : playbacks)
        p->Start();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (auto& p : playbacks)
        p->Stop();

    std::printf("Pacing over %d seconds, %dx%d frames from a file, the real clock:\n", seconds,
                kWidth, kHeight);
    std::printf("%12s  %8s  %9s  %9s  %18s  %8s\n", "desired", "interval", "expected", "counted",
                "status bar shows", "off by");
    for (const auto& p : playbacks)
        p->Report();
    playbacks.clear();
    std::filesystem::remove_all(folder);
    return 0;
}
