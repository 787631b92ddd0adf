// The document's sequence files: the primary file, opened through the framework, and the dual
// file shown to its right, which the document opens and owns itself.
#include "document/OstrandDoc.h"

#include "files/DocFilesTesting.h"
#include "platform/AfxMessageBox.h"
#include "platform/CCmdUI.h"
#include "platform/CFileDialog.h"
#include "platform/CFrameWnd.h"
#include "window/MainFrameState.h"

#include <atomic>
#include <cerrno>
#include <memory>

namespace {

std::atomic<bool> g_failNextReopen{false};

// Between the two names of the caption while two sequences are shown.
constexpr char kDualSeparator[] = "  /  ";

void ReportFileError(const CFileException& error) {
    AfxMessageBox(error.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION);
}

// A dual file is closed before another one is tried, so a failed open ends dual viewing. A close
// error is reported but does not stop the open: the old file is gone either way, and abandoning
// here would leave dual viewing on with no file behind it.
void CloseDualFile(CVidSeq& seq) {
    std::unique_ptr<CFile> old = std::move(seq.m_pDualFile);
    if (!old) return;
    try {
        old->Close();
    } catch (const CFileException& e) {
        ReportFileError(e);
    }
}

} // namespace

void FailNextPrimaryReopenForTesting() {
    g_failNextReopen.store(true);
}

BOOL COstrandDoc::OnOpenDocument(const std::string& path) {
    // The framework's check: a file it cannot open changes nothing, not even playback.
    if (!CDocument::OnOpenDocument(path)) return FALSE;

    // The file to keep is opened before the old sequence is touched: should it have gone since
    // the check, the old sequence stays on display, still playing if it was.
    CFileException error;
    CFile* file = nullptr;
    if (g_failNextReopen.exchange(false))
        error = CFileException(CFileException::fileNotFound, ENOENT, path);
    else
        file = GetFile(path, CFile::kSequenceOpenFlags, &error);
    if (!file) {
        ReportFileError(error);
        return FALSE;
    }
    // A Y4M header that cannot be understood leaves the sequence on display as it was.
    FileFormat format;
    std::string why;
    bool described = false;
    try {
        described = DescribeFile(*file, format, &why);
    } catch (const CFileException&) {
        ReleaseFile(file, TRUE);
        throw;
    }
    if (!described) {
        const std::string name = file->GetFileName();
        ReleaseFile(file, TRUE);
        AfxMessageBox(name + ": " + why + ".", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    StopPlayback();
    const FormatInForce previous = SaveFormatInForce();
    const std::string notice = TakePrimaryFormat(format);
    const bool wasDual = m_seq.m_bDual != FALSE;
    CloseDualStreamOfAnotherSize();
    try {
        m_seq.ApplyGeometry();
    } catch (const CGeometryException& e) {
        // The geometry, the buffers and the old file are as they were.
        RestoreFormatInForce(previous);
        ReleaseFile(file, TRUE);
        AfxMessageBox(e.what(), MB_OK | MB_ICONEXCLAMATION);
        // A dual stream closed for the new size leaves the old one shown alone.
        if (wasDual && !m_seq.m_bDual) ApplyFrameSize();
        return FALSE;
    }
    if (CFile* old = m_seq.m_pFile) {
        m_seq.m_pFile = nullptr;
        try {
            ReleaseFile(old, FALSE);
        } catch (const CFileException& e) {
            ReportFileError(e); // the old file is gone all the same; the new one opens
        }
    }
    m_seq.m_pFile = file;
    m_seq.ApplyFrameMaps();
    m_fileNotice = m_fileNotice.empty() || notice.empty() ? m_fileNotice + notice
                                                          : notice + "; " + m_fileNotice;

    CMainFrameState* state = GetFrameState();
    if (state) state->m_strCaption = file->GetFileName();
    FitFrameToPicture();
    m_seq.ReadFrame(); // a file shorter than a frame shows what it has, black for the rest
    if (state) {
        state->m_nFrameNumber = 1;
        state->m_dMeasuredFps = 0.0;
    }
    // A new primary file keeps the dual one, which starts again with it at frame 1.
    if (m_seq.m_bDual && m_seq.m_pDualFile) {
        m_seq.m_pDualFile->Seek(0, CFile::begin);
        m_seq.ReadDualFrame();
        if (state) state->m_strCaption += kDualSeparator + m_seq.m_pDualFile->GetFileName();
    }
    m_seq.Compose();
    m_seq.m_bReady = TRUE;
    m_seq.m_bPlaying = FALSE;
    RefreshSequenceLength();
    AnnounceFrameCutting();
    return TRUE;
}

void COstrandDoc::OpenDualFile(const std::string& path) {
    // The playback thread reads the dual file and composes by m_bDual: neither may change under
    // it.
    StopPlayback();
    if (!m_seq.m_pFile) return;

    const bool wasDual = m_seq.m_bDual != FALSE;
    CloseDualFile(m_seq);
    auto file = std::make_unique<CFile>();
    CMainFrameState* state = GetFrameState();
    CFrameWnd* frame = GetFrame();
    FileFormat format;
    std::string why;
    const bool opened = file->Open(path, CFile::kSequenceOpenFlags);
    if (!opened || !DescribeFile(*file, format, &why) ||
        !FitsSize(format, m_seq.m_nReqWidth, m_seq.m_nReqHeight, &why)) {
        EndDualViewing();
        if (opened)
            AfxMessageBox(file->GetFileName() + ": " + why + ".", MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox("Error opening dual file for loading.", MB_OK);
        if (!wasDual) return; // one sequence before, one sequence now: nothing else changes
        // The caption loses the closed file's name, and the display goes back to one picture
        // at once rather than showing a closed file's last frame until the next size change.
        CaptionPrimaryAlone();
        ApplyFrameSize();
        return;
    }

    m_fileNotice = TakeDualFormat(*file, format);
    m_seq.m_pDualFile = std::move(file);
    m_seq.m_bDual = TRUE;
    if (state)
        state->m_strCaption =
            m_seq.m_pFile->GetFileName() + kDualSeparator + m_seq.m_pDualFile->GetFileName();
    if (frame) frame->OnUpdateFrameTitle(FALSE);
    // Rebuilds the display for two pictures, fits the window and restarts both files at frame 1.
    ApplyFrameSize();
    if (m_seq.m_bDual) return;
    // The display found no room for a second picture (the size change reported why): the dual
    // file goes, and the caption names the one sequence shown.
    CloseDualFile(m_seq);
    CaptionPrimaryAlone();
}

void COstrandDoc::CloseDualStreamOfAnotherSize() {
    const FrameSizeGuess asked{m_seq.m_nReqWidth, m_seq.m_nReqHeight};
    if (!m_seq.m_bDual || !m_seq.m_pDualFile || !m_dualStreamSize || *m_dualStreamSize == asked)
        return;
    m_fileNotice =
        m_seq.m_pDualFile->GetFileName() + " is " + std::to_string(m_dualStreamSize->width) + "x" +
        std::to_string(m_dualStreamSize->height) + " by its header, so dual viewing was closed";
    EndDualViewing();
    CaptionPrimaryAlone();
}

void COstrandDoc::EndDualViewing() {
    CloseDualFile(m_seq);
    m_seq.m_bDual = FALSE;
    m_seq.m_dualLayout.reset();
    m_seq.m_dualStream = {};
    m_dualStreamSize.reset();
}

void COstrandDoc::CaptionPrimaryAlone() {
    if (CMainFrameState* state = GetFrameState())
        state->m_strCaption = m_seq.m_pFile->GetFileName();
    if (CFrameWnd* frame = GetFrame()) frame->OnUpdateFrameTitle(FALSE);
}

COstrandDoc::FormatInForce COstrandDoc::SaveFormatInForce() const {
    FormatInForce f;
    f.width = m_seq.m_nReqWidth;
    f.height = m_seq.m_nReqHeight;
    f.layout = m_seq.m_layout;
    f.b444 = m_seq.m_b444;
    f.stream = m_seq.m_primaryStream;
    f.sizeFromFile = m_sizeFromFile;
    if (const CMainFrameState* state = GetFrameState()) f.rate = state->m_dFrameRate;
    return f;
}

void COstrandDoc::RestoreFormatInForce(const FormatInForce& f) {
    m_seq.m_nReqWidth = f.width;
    m_seq.m_nReqHeight = f.height;
    m_seq.m_layout = f.layout;
    m_seq.m_b444 = f.b444;
    m_seq.m_primaryStream = f.stream;
    m_sizeFromFile = f.sizeFromFile;
    if (CMainFrameState* state = GetFrameState()) state->m_dFrameRate = f.rate;
}

void COstrandDoc::OnFileDualOpen() {
    CFileDialog dialog(TRUE);
    const int result = dialog.DoModal();
    if (result == IDOK)
        OpenDualFile(dialog.GetPathName());
    else if (result != IDCANCEL)
        AfxMessageBox("Can't open file.", MB_OK);
}

void COstrandDoc::OnUpdateFileDualOpen(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_pFile != nullptr);
}
