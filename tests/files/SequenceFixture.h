// A running viewer with small sequences on disk whose frames can be told apart: every byte of
// frame k of a sequence made with base b is b + k.
#pragma once

#include "tests/app/AppTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "platform/CDialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class SequenceFixture : public GuiTest {
protected:
    // 16x16 pictures in 4:2:0.
    static constexpr int32_t kFrameBytes = 384;

    // Starts the viewer at 16x16, with `files` on the command line after the size and a rate.
    void StartSmall(std::initializer_list<const char*> files = {});

    // Writes `frames` whole frames and then `partialBytes` bytes of one more.
    std::string Sequence(const std::string& name, int frames, int partialBytes = 0,
                         uint8_t base = 0, int32_t frameBytes = kFrameBytes) const;

    // Opens `path` as the framework does for File Open and the recent files.
    bool OpenThroughFramework(const std::string& path);

    // The first byte of the frame in each buffer, which names the frame shown.
    int PrimaryByte() const { return Doc().m_seq.m_pFrame[0]; }
    int DualByte() const { return Doc().m_seq.m_pDualFrame[0]; }
    uint64_t PrimaryPosition() const { return Doc().m_seq.m_pFile->GetPosition(); }
    uint64_t DualPosition() const { return Doc().m_seq.m_pDualFile->GetPosition(); }
    int FrameNumber() const { return Frame().m_nFrameNumber; }
    std::string Caption() const { return Frame().m_strCaption; }
    std::string Title() const { return Frame().windowTitle().toStdString(); }
    // The frame pane of the status bar, which every redraw request refreshes.
    std::string FramePane() const;
    bool Enabled(UINT nID);

    // Runs `script` on the dialog the next command opens; a dialog left open is cancelled.
    void WhenDialogOpens(std::function<void(CDialog&)> script);
    static void Type(CDialog& dialog, int nIDC, const QString& text);
    static void Press(CDialog& dialog, int nID);
    // The dialog the next command opens is answered with `path` (OK) or nothing (Cancel).
    static void AnswerFileDialog(std::optional<std::string> path);

    TempDir m_dir;
};
