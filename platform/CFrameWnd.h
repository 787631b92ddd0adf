// The main frame window as the document and the framework see it: bars, caption, geometry and
// command routing, free of the window toolkit.
#pragma once

#include "platform/CWnd.h"

class CCmdUI;
class CControlBar;
class CDocument;
class CView;

inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;    // 59392
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801; // 59393

// What lies around the picture in the frame, as the window system measures it now: the input of
// every window-fitting computation.
struct FrameMeasures {
    CRect frame;       // the frame window, its decorations included (screen coordinates)
    CRect frameClient; // the frame inside its decorations, menu bar included (screen coordinates)
    int32_t menuBarHeight = 0;
    int32_t toolBarHeight = 0;      // the bar's window height, whether or not it is shown
    int32_t statusBarHeight = 0;    // likewise
    CRect viewWindow;               // the view, its border included (screen coordinates)
    CRect viewClient;               // the view's client area, from (0, 0)
    int32_t vScrollWidth = 0;       // width of a vertical scroll bar
    int32_t hScrollHeight = 0;      // height of a horizontal scroll bar
    int32_t minimumClientWidth = 0; // the frame is never narrower inside its decorations
};

class CFrameWnd : public CWnd {
public:
    // The toolbar (AFX_IDW_TOOLBAR) or the status bar (AFX_IDW_STATUS_BAR); null for other IDs.
    virtual CControlBar* GetControlBar(UINT nID) = 0;
    // Refreshes the caption.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle) = 0;
    virtual CView* GetActiveView() const = 0;
    CDocument* GetActiveDocument() const;

    // Moves and sizes the window; width and height are the outer size, decorations included.
    virtual void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                            BOOL bRepaint = TRUE) = 0;
    virtual FrameMeasures GetFrameMeasures() const = 0;
    virtual void ShowWindow(int nCmdShow) = 0;
    virtual void UpdateWindow() = 0;
    virtual void ActivateFrame() = 0;
    // Asks the window to close, as its close button does.
    virtual void Close() = 0;
    // The first update of a new or newly opened document: the view's initial update, the caption
    // and, when asked, the frame shown.
    virtual void InitialUpdateFrame(CDocument* doc, BOOL bMakeVisible) = 0;

    // Command routing for CCmdUI::DoUpdate: runs the update handler of pCmdUI->m_nID and returns
    // true, or returns false when the command has none.
    virtual bool OnUpdateCommandUI(CCmdUI* pCmdUI) = 0;
    virtual bool HasCommandHandler(UINT nID) const = 0;
};
