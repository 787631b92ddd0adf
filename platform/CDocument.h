// The document side of the document/view framework: its views, its path, the primary file it
// lends out, and the three steps of its life the application overrides.
#pragma once

#include "platform/CFile.h"
#include "platform/Types.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

class CSingleDocTemplate;
class CView;

// A place in the document's view list; 0 is the end.
using POSITION = intptr_t;

class CDocument {
public:
    CDocument() = default;
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // The framework's own new-document step. Returns FALSE when it fails.
    virtual BOOL OnNewDocument();
    // The framework's own open: checks that the file can be opened for reading while nobody
    // writes it, reports a failure naming the file, and keeps nothing open.
    virtual BOOL OnOpenDocument(const std::string& path);
    // Ends the document: its frame and view go, then the document itself, once the message loop
    // has ended.
    virtual void OnCloseDocument();

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0);

    // Opens `path` as a file the document keeps; null when it cannot, with the cause in `error`.
    CFile* GetFile(const std::string& path, unsigned flags, CFileException* error);
    // Gives a file from GetFile back: closed normally, or when `bAbort` is set closed without
    // reporting errors; then deleted.
    void ReleaseFile(CFile* file, BOOL bAbort);

    const std::string& GetPathName() const { return m_strPathName; }
    // Records the document's file, adds it to the recent-file list when asked, and refreshes the
    // frame's caption.
    void SetPathName(const std::string& path, BOOL bAddToMRU = TRUE);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

private:
    friend class CSingleDocTemplate;
    std::vector<CView*> m_viewList;
    std::string m_strPathName;
    CSingleDocTemplate* m_pDocTemplate = nullptr;
};
