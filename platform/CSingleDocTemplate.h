// The single-document template: it makes the one document and its frame window with the view,
// reuses that document for every file opened, and ends them at exit.
#pragma once

#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string>

class CDocument;
class CFrameWnd;

class CSingleDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    // Makes the frame window with its view attached to `doc`; null when the window cannot be made.
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>(CDocument& doc)>;

    CSingleDocTemplate(UINT nIDResource, DocumentFactory makeDocument, FrameFactory makeFrame);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    // With no path: makes the document and the frame and runs the new-document step; reports
    // "Failed to create empty document." when the frame cannot be made. With a path: opens it in
    // the existing document, unless the document already holds that path. Returns the document,
    // or null on failure.
    CDocument* OpenDocumentFile(const char* path, BOOL bAddToMRU = TRUE);

    CDocument* GetDocument() const { return m_document.get(); }
    CFrameWnd* GetFrame() const { return m_frame.get(); }
    UINT GetResourceId() const { return m_nIDResource; }

    // Closes the document if it is still open (its OnCloseDocument runs).
    void CloseAllDocuments();
    // Called by CDocument::OnCloseDocument: the message loop ends; frame and document are
    // destroyed by DestroyAll, outside any window event.
    void OnDocumentClosed(CDocument& doc);
    bool IsDocumentClosed() const { return m_bClosed; }
    // Destroys the frame (with its view), then the document.
    void DestroyAll();

private:
    CDocument* CreateNewDocument();

    UINT m_nIDResource;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    std::unique_ptr<CDocument> m_document;
    std::unique_ptr<CFrameWnd> m_frame;
    bool m_bClosed = false;
};
