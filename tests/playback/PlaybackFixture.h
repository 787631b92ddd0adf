// A document in miniature for the playback thread: an 8 x 8 sequence state over small real
// files, the main frame values, a recording view on the test thread and a fake clock.
#pragma once

#include "FakeTickSource.h"
#include "RecordingView.h"

#include "engine/VidSeq.h"
#include "platform/CFile.h"
#include "platform/CWinThread.h"
#include "window/MainFrameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class PlaybackFixture : public ::testing::Test {
protected:
    PlaybackFixture();
    ~PlaybackFixture() override; // stops a thread still running

    // The first byte of every sample of frame k (numbered from 1): its luma, which also is every
    // byte of the picture composed from it. Dual frames differ from primary ones.
    static uint8_t PrimaryLuma(int k) { return static_cast<uint8_t>(20 + 10 * k); }
    static uint8_t DualLuma(int k) { return static_cast<uint8_t>(25 + 10 * k); }

    void UseGeometry(bool dual);
    // A file of `frames` whole frames of the given luma, then `extraBytes` bytes of a partial
    // frame.
    std::string WriteSequence(const std::string& name, int frames, uint8_t (*luma)(int),
                              int extraBytes = 0);
    void OpenPrimary(const std::string& path);
    void OpenDual(const std::string& path);
    // Puts every open file just after frame k and shows it, as navigation does.
    void ShowFrame(int k);

    // As the document's Play and Stop do: the thread is created suspended and then resumed; Stop
    // signals the event and serves the view until the thread has finished.
    void Play();
    void WaitForEnd(const std::function<void()>& betweenMessages = {});
    void Stop();

    uint64_t FrameBytes() const { return static_cast<uint64_t>(seq.m_nFrameBytes); }
    std::vector<uint8_t> DisplayBits() const;

    CFakeTickSource ticks;
    CMainFrameState frame;
    CVidSeq seq;
    CRecordingView view{seq, frame};
    CFile primary;
    std::unique_ptr<CWinThread> thread;
    std::filesystem::path dir;
};
