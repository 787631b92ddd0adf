// The document's handlers for the display window: zoom, dual scrolling and fitting the frame to
// the picture.
#include "document/OstrandDoc.h"

#include "platform/CCmdUI.h"
#include "platform/CFrameWnd.h"
#include "window/OstrandView.h"
#include "window/ScrollBarReset.h"
#include "window/WindowFit.h"

namespace {

// Moves and sizes the frame, its top-left corner kept, so that the view gets `extraWidth` more
// pixels than the displayed picture across and 10 more down, with its client area at least 10
// more than the picture.
void FitFrame(CFrameWnd& frame, const CVidSeq& seq, int32_t extraWidth) {
    const FrameMeasures measures = frame.GetFrameMeasures();
    // The client area as it would be with no bar shown.
    const CSize viewClient{
        measures.viewClient.Width() + (seq.m_bVScroll ? measures.vScrollWidth : 0),
        measures.viewClient.Height() + (seq.m_bHScroll ? measures.hScrollHeight : 0)};
    const int64_t z = seq.m_bZoom ? 2 : 1, d = seq.m_bDual ? 2 : 1;
    const CSize size =
        FitFrameWithRoom(measures, viewClient, d * z * seq.m_nWidth, z * seq.m_nHeight, extraWidth);
    frame.MoveWindow(measures.frame.left, measures.frame.top, size.cx, size.cy, TRUE);
}

} // namespace

void HideViewScrollBars(CVidSeq& seq) {
    seq.m_bHScroll = FALSE;
    seq.m_bVScroll = FALSE;
    if (seq.m_pView) seq.m_pView->ShowScrollBar(SB_BOTH, FALSE);
}

void COstrandDoc::FitFrameToPicture() {
    if (CFrameWnd* frame = GetFrame()) FitFrame(*frame, m_seq, 10);
}

void COstrandDoc::OnSeqZoom() {
    m_seq.m_bZoom = m_seq.m_bZoom ? FALSE : TRUE;
    // The zoom steps beside it start again from 1:1, so that the toggle leaves 2x for 1:1.
    if (m_seq.m_pView) m_seq.m_pView->ResetZoomStep();
    const int z = m_seq.m_bZoom ? 2 : 1, d = m_seq.m_bDual ? 2 : 1;
    // The drawing is set up for the doubled (or plain) size before anything is painted at it.
    DrawDibBegin(m_seq.m_hDrawDib, m_seq.m_hDC, d * z * m_seq.m_nWidth, z * m_seq.m_nHeight,
                 &m_seq.m_bih, m_seq.m_bih.biWidth, m_seq.m_bih.biHeight, 0);
    if (CFrameWnd* frame = GetFrame()) FitFrame(*frame, m_seq, m_seq.m_bZoom ? 15 : 10);
    HideViewScrollBars(m_seq);
    ::SendMessage(m_seq.m_hViewWnd, WM_USER, 0, 0);
}

void COstrandDoc::OnUpdateSeqZoom(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE); // also while playing: the composed picture does not depend on zoom
    pCmdUI->SetCheck(m_seq.m_bZoom ? 1 : 0);
}

void COstrandDoc::OnViewDualScroll() {
    m_seq.m_bDualScroll = m_seq.m_bDualScroll ? FALSE : TRUE;
    // Without a horizontal bar both modes draw the same picture.
    COstrandView* view = m_seq.m_pView;
    if (!m_seq.m_bDual || !m_seq.m_bHScroll || !view) return;
    view->SetScrollPos(SB_HORZ, 0);
    // A size notification with the client size as it stands recomputes the bar for the mode.
    CRect client;
    view->GetClientRect(&client);
    view->OnSize(SIZE_RESTORED, client.Width(), client.Height());
    UpdateAllViews(nullptr, 0);
}

void COstrandDoc::OnUpdateViewDualScroll(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bDual ? TRUE : FALSE);
    pCmdUI->SetCheck(m_seq.m_bDualScroll ? 1 : 0);
}
