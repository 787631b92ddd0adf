// Moving through the open sequence. The file positions are the record of the frame on display:
// each open file stands just after it, at frame number x frame size, before and after every
// command. With a dual file both files move in step and the shorter one decides the end.
#include "document/OstrandDoc.h"

#include "dialogs/CGotoDialog.h"
#include "platform/AfxMessageBox.h"
#include "platform/CFileException.h"
#include "window/MainFrameState.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Frame numbers are 32-bit: frames beyond the largest number cannot be reached.
constexpr uint64_t kLargestFrameNumber = std::numeric_limits<int32_t>::max();

// The commands run only on a loaded sequence while no playback owns its files and buffers.
bool CanNavigate(const COstrandDoc& doc) {
    const CVidSeq& seq = doc.m_seq;
    return seq.m_pFile && seq.m_pFrame && seq.m_nFrameBytes > 0 && seq.m_bReady &&
           !seq.m_bPlaying && doc.GetFrameState();
}

// The dual file moves with the primary once the display is built for two pictures; before that
// there is no dual buffer to read into.
CFile* DualFileOf(CVidSeq& seq) {
    if (!seq.m_bDual || !seq.m_pDualFile || !seq.m_pDualFrame ||
        seq.m_bih.biWidth < 2 * static_cast<int64_t>(seq.m_nWidth))
        return nullptr;
    return seq.m_pDualFile.get();
}

int64_t FrameOffset(int32_t frameNumber, int32_t frameBytes) {
    return static_cast<int64_t>(frameNumber - 1) * frameBytes;
}

// A read that found no whole frame has already overwritten the buffer. The file goes back to the
// start of the frame on display, so that reading it again restores both buffer and position.
// False when there is no such frame to go back to.
bool BackToFrameOnDisplay(CFile& file, uint32_t shortRead, int32_t frameBytes) {
    const uint64_t end = file.Seek(-static_cast<int64_t>(shortRead), CFile::current);
    if (end < static_cast<uint64_t>(frameBytes)) return false;
    file.Seek(-static_cast<int64_t>(frameBytes), CFile::current);
    return true;
}

void ShowFrame(CVidSeq& seq) {
    seq.Compose();
    ::SendMessage(seq.m_hViewWnd, WM_USER, 0, 0);
}

} // namespace

void COstrandDoc::OnSeqRewind() {
    if (!CanNavigate(*this)) return;
    m_seq.m_pFile->Seek(m_seq.m_nStartOffset, CFile::begin);
    m_seq.ReadFrame();
    if (CFile* dual = DualFileOf(m_seq)) {
        dual->Seek(m_seq.m_nStartOffset, CFile::begin);
        m_seq.ReadDualFrame();
    }
    CMainFrameState* state = GetFrameState();
    state->m_nFrameNumber = 1;
    state->m_dMeasuredFps = 0.0;
    ShowFrame(m_seq);
}

void COstrandDoc::OnSeqStepFwd() {
    if (!CanNavigate(*this)) return;
    CMainFrameState* state = GetFrameState();
    if (state->m_nFrameNumber >= static_cast<int32_t>(kLargestFrameNumber)) return;
    // Without a whole frame even the frame on display is partial: a read would only overwrite it.
    if (ReadSequenceLength() < 1) return;
    const int32_t fb = m_seq.m_nFrameBytes;
    CFile& primary = *m_seq.m_pFile;

    const uint32_t n = m_seq.ReadFrame();
    if (n < static_cast<uint32_t>(fb)) {
        if (BackToFrameOnDisplay(primary, n, fb)) m_seq.ReadFrame();
        NoteEndReached();
        return;
    }
    if (CFile* dual = DualFileOf(m_seq)) {
        const uint32_t d = m_seq.ReadDualFrame();
        if (d < static_cast<uint32_t>(fb)) {
            if (BackToFrameOnDisplay(*dual, d, fb)) m_seq.ReadDualFrame();
            primary.Seek(-2 * static_cast<int64_t>(fb), CFile::current);
            m_seq.ReadFrame();
            NoteEndReached();
            return;
        }
    }
    state->m_nFrameNumber = state->m_nFrameNumber + 1;
    ShowFrame(m_seq);
}

void COstrandDoc::OnSeqStepBack() {
    if (!CanNavigate(*this)) return;
    const int64_t twoFrames = 2 * static_cast<int64_t>(m_seq.m_nFrameBytes);
    CFile& primary = *m_seq.m_pFile;
    CFile* dual = DualFileOf(m_seq);
    // Both files are checked before either moves, so that files out of step never leave the
    // primary moved under an unchanged frame number.
    if (primary.GetPosition() < static_cast<uint64_t>(twoFrames)) return;
    if (dual && dual->GetPosition() < static_cast<uint64_t>(twoFrames)) return;

    primary.Seek(-twoFrames, CFile::current);
    m_seq.ReadFrame();
    if (dual) {
        dual->Seek(-twoFrames, CFile::current);
        m_seq.ReadDualFrame();
    }
    CMainFrameState* state = GetFrameState();
    state->m_nFrameNumber = state->m_nFrameNumber - 1;
    ShowFrame(m_seq);
}

void COstrandDoc::OnSeqEnd() {
    if (!CanNavigate(*this)) return;
    // Without a single whole frame there is no last frame to show: nothing moves.
    const int32_t last = ReadSequenceLength();
    if (last < 1) return;
    const int64_t offset = FrameOffset(last, m_seq.m_nFrameBytes);
    if (CFile* dual = DualFileOf(m_seq)) {
        dual->Seek(offset, CFile::begin);
        m_seq.ReadDualFrame();
    }
    m_seq.m_pFile->Seek(offset, CFile::begin);
    m_seq.ReadFrame();
    GetFrameState()->m_nFrameNumber = last;
    ShowFrame(m_seq);
    NoteEndReached();
}

void COstrandDoc::OnSeqGoto() {
    if (!CanNavigate(*this)) return;
    const int32_t count = ReadSequenceLength();
    // A dialog that accepts no number could only be cancelled.
    if (count < 1) return;

    CGotoDialog dialog;
    dialog.m_nFrame = m_seq.m_nGotoFrame; // the last number accepted, not the frame on display
    dialog.m_nMaxFrame = count;
    if (dialog.DoModal() != IDOK) return;
    const int32_t g = dialog.m_nFrame;
    if (g < 1 || g > count) {
        AfxMessageBox("Frame number out of bounds", MB_OK);
        return;
    }

    m_seq.m_nGotoFrame = g;
    ShowFrameNumber(g);
    if (g == count) NoteEndReached();
}

void COstrandDoc::GoToFrame(int32_t g) {
    if (!CanNavigate(*this)) return;
    const int32_t count = ReadSequenceLength();
    if (g < 1 || g > count) return;
    ShowFrameNumber(g);
    if (g == count) NoteEndReached();
}

void COstrandDoc::OnSeqStepBack10() {
    StepFrames(-10);
}

void COstrandDoc::OnSeqStepFwd10() {
    StepFrames(10);
}

void COstrandDoc::StepFrames(int32_t by) {
    if (!CanNavigate(*this)) return;
    const int32_t count = ReadSequenceLength();
    if (count < 1) return;
    const int64_t current = GetFrameState()->m_nFrameNumber;
    const auto g = static_cast<int32_t>(std::clamp<int64_t>(current + by, 1, count));
    if (g != current) ShowFrameNumber(g);
    if (by > 0 && g == count) NoteEndReached();
}

// Both files stand at the start of frame g, and the read leaves them just after it.
void COstrandDoc::ShowFrameNumber(int32_t g) {
    const int64_t offset = FrameOffset(g, m_seq.m_nFrameBytes);
    m_seq.m_pFile->Seek(offset, CFile::begin);
    m_seq.ReadFrame();
    if (CFile* dual = DualFileOf(m_seq)) {
        dual->Seek(offset, CFile::begin);
        m_seq.ReadDualFrame();
    }
    GetFrameState()->m_nFrameNumber = g;
    ShowFrame(m_seq);
}

int32_t COstrandDoc::ReadSequenceLength() {
    m_primaryFrames = {};
    m_dualFrames = {};
    m_bDualCounted = false;
    CMainFrameState* state = GetFrameState();
    if (state) state->m_nSequenceFrames = -1;
    if (!m_seq.m_pFile || m_seq.m_nFrameBytes <= 0) return 0;
    m_primaryFrames = CountFrames(m_seq.m_pFile->GetLength(), m_seq.m_nFrameBytes);
    uint64_t frames = m_primaryFrames.wholeFrames;
    if (const CFile* dual = DualFileOf(m_seq)) {
        m_dualFrames = CountFrames(dual->GetLength(), m_seq.m_nFrameBytes);
        m_bDualCounted = true;
        frames = std::min(frames, m_dualFrames.wholeFrames);
    }
    const auto count = static_cast<int32_t>(std::min(frames, kLargestFrameNumber));
    if (state) state->m_nSequenceFrames = count;
    return count;
}

void COstrandDoc::RefreshSequenceLength() {
    try {
        ReadSequenceLength();
    } catch (const CFileException&) {
        // A file that cannot tell its length says so at the next command that needs it.
        if (CMainFrameState* state = GetFrameState()) state->m_nSequenceFrames = -1;
    }
}

void COstrandDoc::AnnounceFrameCutting() {
    CMainFrameState* state = GetFrameState();
    if (!state || !m_seq.m_pFile) return;
    const std::string format = FrameFormatText(m_seq);
    std::string text = CuttingNotice(m_seq.m_pFile->GetFileName(), format, m_primaryFrames);
    if (m_bDualCounted) {
        const std::string dual =
            CuttingNotice(m_seq.m_pDualFile->GetFileName(), format, m_dualFrames);
        if (!dual.empty()) text += (text.empty() ? "" : "; ") + dual;
    }
    if (!m_fileNotice.empty()) text = m_fileNotice + (text.empty() ? "" : "; " + text);
    m_fileNotice.clear();
    // An empty notice puts the idle text back: nothing of an earlier file's is left standing.
    state->PostNotice(text);
}

void COstrandDoc::NoteEndReached() {
    CMainFrameState* state = GetFrameState();
    if (!state || !m_bDualCounted || !m_seq.m_pFile || !m_seq.m_pDualFile) return;
    const uint64_t primary = m_primaryFrames.wholeFrames, dual = m_dualFrames.wholeFrames;
    if (primary == dual) return;
    const std::string primaryName = m_seq.m_pFile->GetFileName();
    const std::string dualName = m_seq.m_pDualFile->GetFileName();
    state->PostNotice(primary < dual ? EndsFirstNotice(primaryName, primary, dualName, dual)
                                     : EndsFirstNotice(dualName, dual, primaryName, primary));
}
