// A view as the document and the framework see it: its document, its window surface, its frame.
#pragma once

#include "platform/CWnd.h"
#include "platform/DrawDib.h"
#include "platform/Window.h"

class CDocument;
class CFrameWnd;

class CView : public CWnd, public CMessageTarget {
public:
    CDocument* GetDocument() const { return m_pDocument; }
    // The window's target for messages from any thread.
    HWND GetSafeHwnd() { return this; }
    // The drawing surface of the whole window, its border included; valid as long as the view.
    virtual HDC GetWindowDC() = 0;
    virtual CFrameWnd* GetTopLevelFrame() const = 0;

    virtual void OnInitialUpdate() = 0;
    // A document change: by default the whole view is repainted, background first.
    virtual void OnUpdate(CView* pSender, LPARAM lHint);
    // Repaints the whole view, erasing the background first when asked.
    virtual void Invalidate(BOOL bErase = TRUE) = 0;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
