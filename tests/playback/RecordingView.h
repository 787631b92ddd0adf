// A view window served by the test's own thread. As with a real window, the playback thread's
// SendMessage waits until the serving thread has handled the message, and the handler reads the
// bitmap and the shared fields while the sender waits.
#pragma once

#include "platform/Window.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CVidSeq;
class CMainFrameState;

class CRecordingView : public CMessageTarget {
public:
    // What a redraw request found.
    struct Redraw {
        int32_t frameNumber = 0;
        double measuredFps = 0.0;
        uint32_t tick = 0;
        uint8_t primaryByte = 0; // first byte of each frame buffer
        uint8_t dualByte = 0;
        std::vector<uint8_t> bits; // the display bitmap
    };
    // What the playback-ended notice found.
    struct Notice {
        int32_t frameNumber = 0;
        double measuredFps = 0.0;
        uint32_t tick = 0;
        std::string error;
    };

    // Served by the thread that constructs it.
    CRecordingView(CVidSeq& seq, CMainFrameState& frame);

    LRESULT SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

    // Called on the playback thread once its procedure has returned.
    void ThreadFinished();
    // Before each new playback thread.
    void Rearm();
    // Handles the messages sent to the view until the thread has finished. `betweenMessages`, when
    // given, runs on the serving thread whenever no message is waiting.
    void ServeUntilFinished(const std::function<void()>& betweenMessages = {});

    // Runs inside each redraw request, after it is recorded, with its index in `redraws`.
    std::function<void(size_t index)> onRedraw;
    std::vector<Redraw> redraws;
    std::vector<Notice> notices;
    int unknownMessages = 0;

private:
    void Handle(unsigned message);

    CVidSeq& m_seq;
    CMainFrameState& m_frame;
    const std::thread::id m_servingThread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bPending = false;
    unsigned m_nPending = 0;
    bool m_bServed = false;
    bool m_bFinished = false;
};
