/*
 * Finds the active document through the active view, null without one.
 */
#include "platform/CFrameWnd.h"

#include "platform/CView.h"

CDocument* CFrameWnd::GetActiveDocument() const {
    const CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}
