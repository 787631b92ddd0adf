/*
 * Keeps one document and one frame alive together and routes every open request to them. A request
 * without a path builds the pair, and later requests with a path load into that same document, so
 * the first must come before the others. Closing only marks the document closed and ends the
 * message loop; the objects themselves go in DestroyAll.
 */
#include "platform/CSingleDocTemplate.h"

#include "platform/AfxMessageBox.h"
#include "platform/CDocument.h"
#include "platform/CFrameWnd.h"
#include "platform/CWinApp.h"

#include <filesystem>

namespace {

// Paths are compared in full, the way they will be listed in the recent-file list.
std::string FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    // Run in /data, "sub/../a.txt" becomes "/data/a.txt". Only the text is normalized: symbolic
    // links are not resolved, so two names of one file still differ.
    return error ? path : full.lexically_normal().string();
}

} // namespace

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, DocumentFactory makeDocument,
                                       FrameFactory makeFrame)
    : m_nIDResource(nIDResource), m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    DestroyAll();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL bAddToMRU) {
    if (!path) return CreateNewDocument();
    if (!m_document || m_bClosed) return nullptr;

    const std::string fullPath = FullPath(path);
    if (!m_document->GetPathName().empty() && m_document->GetPathName() == fullPath) {
        if (m_frame) m_frame->ActivateFrame();
        return m_document.get();
    }
    if (!m_document->OnOpenDocument(fullPath)) return nullptr;
    // The name changes only after a successful load, so a failed one leaves the earlier path in
    // place.
    m_document->SetPathName(fullPath, bAddToMRU);
    if (m_frame) m_frame->InitialUpdateFrame(m_document.get(), TRUE);
    return m_document.get();
}

CDocument* CSingleDocTemplate::CreateNewDocument() {
    if (m_document) return m_document.get();
    std::unique_ptr<CDocument> document = m_makeDocument();
    if (!document) return nullptr;
    document->m_pDocTemplate = this;
    std::unique_ptr<CFrameWnd> frame = m_makeFrame(*document);
    if (!frame) {
        AfxMessageBox("Failed to create empty document.", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    m_document = std::move(document);
    m_frame = std::move(frame);
    m_bClosed = false;
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = m_frame.get();

    // The pair and the main window are already installed when this step runs, so a failure has to
    // take all of them down again.
    if (!m_document->OnNewDocument()) {
        DestroyAll();
        return nullptr;
    }
    m_frame->InitialUpdateFrame(m_document.get(), TRUE);
    return m_document.get();
}

void CSingleDocTemplate::CloseAllDocuments() {
    if (m_document && !m_bClosed) m_document->OnCloseDocument();
}

void CSingleDocTemplate::OnDocumentClosed(CDocument& doc) {
    if (&doc != m_document.get()) return;
    m_bClosed = true;
    if (CWinApp* app = AfxGetApp()) app->EndMessageLoop();
}

void CSingleDocTemplate::DestroyAll() {
    // The application must not keep a pointer to a frame about to go. The view holds a plain
    // pointer to the document, so the document is destroyed last.
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd == m_frame.get()) app->m_pMainWnd = nullptr;
    m_frame.reset();
    m_document.reset();
}
