/*
 * Links a document to its views, keeps its path and lends out files. AddView and RemoveView change
 * the view list and the view's back pointer together, and the destructor clears the pointers that
 * remain, so listed views do not keep pointing at a destroyed document. Closing is left to the
 * template, if there is one.
 */
#include "platform/CDocument.h"

#include "platform/AfxMessageBox.h"
#include "platform/CFrameWnd.h"
#include "platform/CSingleDocTemplate.h"
#include "platform/CView.h"
#include "platform/CWinApp.h"

#include <algorithm>
#include <memory>

CDocument::~CDocument() {
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
}

BOOL CDocument::OnNewDocument() {
    m_strPathName.clear();
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const std::string& path) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        if (error.m_cause == CFileException::none)
            AfxMessageBox("Failed to open document.", MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(error.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    file.Abort(); // nothing is loaded: the document keeps no data of its own
    return TRUE;
}

void CDocument::OnCloseDocument() {
    if (m_pDocTemplate) m_pDocTemplate->OnDocumentClosed(*this);
}

void CDocument::AddView(CView* view) {
    if (!view || view->m_pDocument == this) return;
    // A view belongs to one document at a time. The old one must let go first, since RemoveView
    // clears the back pointer that is set below.
    if (view->m_pDocument) view->m_pDocument->RemoveView(view);
    m_viewList.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    const auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    view->m_pDocument = nullptr;
}

POSITION CDocument::GetFirstViewPosition() const {
    return m_viewList.empty() ? 0 : 1;
}

// A position is the view's index plus 1. With two views, 1 yields the first and moves to 2, and 2
// yields the second and moves to 0, the end.
CView* CDocument::GetNextView(POSITION& pos) const {
    if (pos <= 0 || static_cast<size_t>(pos) > m_viewList.size()) {
        pos = 0;
        return nullptr;
    }
    CView* view = m_viewList[static_cast<size_t>(pos - 1)];
    pos = static_cast<size_t>(pos) < m_viewList.size() ? pos + 1 : 0;
    return view;
}

// Walks the list itself, so OnUpdate must not add or remove views of this document.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint) {
    for (CView* view : m_viewList)
        if (view != pSender) view->OnUpdate(pSender, lHint);
}

CFile* CDocument::GetFile(const std::string& path, unsigned flags, CFileException* error) {
    auto file = std::make_unique<CFile>();
    if (!file->Open(path, flags, error)) return nullptr;
    // From here the caller holds the file and must return it through ReleaseFile, which deletes
    // it.
    return file.release();
}

void CDocument::ReleaseFile(CFile* file, BOOL bAbort) {
    std::unique_ptr<CFile> owned(file);
    if (!owned) return;
    if (bAbort)
        owned->Abort();
    else
        owned->Close();
}

void CDocument::SetPathName(const std::string& path, BOOL bAddToMRU) {
    m_strPathName = path;
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetTopLevelFrame()) frame->OnUpdateFrameTitle(TRUE);
}
