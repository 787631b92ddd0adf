#include "window/OstrandView.h"

#include "document/OstrandDoc.h"
#include "document/PendingCalls.h"
#include "platform/AfxMessageBox.h"
#include "platform/CControlBar.h"
#include "platform/CFrameWnd.h"
#include "platform/QtWindowRects.h"
#include "window/PaintBlocks.h"
#include "window/ViewCast.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A message sent from another thread, until the view's thread has handled it.
struct PendingMessage {
    void Finish(LRESULT value) {
        {
            std::lock_guard lock(mutex);
            if (done) return;
            done = true;
            result = value;
        }
        handled.notify_all();
    }
    std::mutex mutex;
    std::condition_variable handled;
    bool done = false;
    LRESULT result = 0;
};

} // namespace

COstrandView* AsOstrandView(CView* view) {
    return dynamic_cast<COstrandView*>(view);
}

COstrandView::COstrandView(QWidget* parent) : QAbstractScrollArea(parent) {
    // A sunken client edge, and no scroll bars until the picture needs them.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    // Redraw requests paint over the last picture; only the paint cycle fills the background.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

COstrandView::~COstrandView() {
    if (CDocument* doc = CView::GetDocument()) doc->RemoveView(this);
}

COstrandDoc* COstrandView::GetDocument() const {
    return dynamic_cast<COstrandDoc*>(CView::GetDocument());
}

void COstrandView::OnInitialUpdate() {
    Invalidate(TRUE);
}

void COstrandView::OnDraw(CDeviceContext*) {
    if (!GetDocument()) AfxMessageBox("OnDraw, pDoc is NULL");
    ::SendMessage(GetSafeHwnd(), WM_USER, 0, 0);
}

BOOL COstrandView::OnEraseBkgnd(CPainterDC* pDC) {
    pDC->FillSolidRect(pDC->GetClipBox(), ActiveBorderColour());
    return TRUE;
}

QColor COstrandView::ActiveBorderColour() const {
    return palette().color(QPalette::Active, QPalette::Window);
}

LRESULT COstrandView::OnRedrawPicture(WPARAM, LPARAM) {
    if (!GetDocument()) {
        AfxMessageBox("pDoc is NULL");
        return 0;
    }
    if (m_dc.IsPainting()) {
        DrawPicture(); // reached from OnDraw inside a paint
    } else {
        m_bRedrawRequest = true;
        viewport()->repaint();
        m_bRedrawRequest = false;
    }
    RefreshStatusBar();
    return 0;
}

LRESULT COstrandView::OnPlaybackEnded(WPARAM, LPARAM) {
    if (COstrandDoc* doc = GetDocument()) CallPlaybackEnded(*doc);
    return 0;
}

LRESULT COstrandView::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (QThread::currentThread() == thread()) return WindowProc(message, wParam, lParam);

    // The handshake uses its own lock, so that what the sender wrote before sending is seen by
    // the handler, and what the handler did is seen by the sender once it returns.
    auto pending = std::make_shared<PendingMessage>();
    { std::lock_guard publish(pending->mutex); }
    {
        // Whether the queued call runs or is dropped with the window, the sender is released.
        std::shared_ptr<void> releaseOnDrop(nullptr, [pending](void*) { pending->Finish(0); });
        QMetaObject::invokeMethod(
            this,
            [this, pending, releaseOnDrop, message, wParam, lParam] {
                { std::lock_guard receive(pending->mutex); }
                pending->Finish(WindowProc(message, wParam, lParam));
            },
            Qt::QueuedConnection);
    }
    std::unique_lock lock(pending->mutex);
    pending->handled.wait(lock, [&] { return pending->done; });
    return pending->result;
}

LRESULT COstrandView::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER:
        return OnRedrawPicture(wParam, lParam);
    case WM_USER + 1:
        return OnPlaybackEnded(wParam, lParam);
    default:
        return 0;
    }
}

void COstrandView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Drawing happens in window coordinates, from the outer corner of the view's border.
    const QPoint origin = viewport()->pos();
    m_dc.Begin(&painter, origin, event->rect().translated(origin));
    if (m_bRedrawRequest) {
        DrawPicture();
    } else {
        OnEraseBkgnd(&m_dc);
        OnDraw(&m_dc);
    }
    m_dc.End();
}

void COstrandView::DrawPicture() {
    COstrandDoc* doc = GetDocument();
    if (!doc) return;
    CVidSeq& seq = doc->m_seq;
    // While playing, a paint of this thread's own (the window uncovered, a scroll, a mode change)
    // may come while the thread composes the next frame: it waits for that frame to be whole.
    // Inside the thread's redraw request the lock is free, since the thread never sends while
    // holding it; nothing on this thread paints while holding it either.
    std::unique_lock frameLock(seq.m_frameLock, std::defer_lock);
    if (seq.m_bPlaying) frameLock.lock();
    CRect client;
    GetClientRect(&client);
    PaintInput in;
    in.clientWidth = client.Width();
    in.clientHeight = client.Height();
    in.width = seq.m_nWidth;
    in.height = seq.m_nHeight;
    in.zoom = seq.m_bZoom;
    in.dual = seq.m_bDual;
    in.dualScroll = seq.m_bDualScroll;
    in.scrollX = m_nScrollX;
    in.scrollY = m_nScrollY;
    const PaintBlocks blocks = ComputePaintBlocks(in);
    for (int i = 0; i < blocks.count; ++i) {
        const PaintBlock& b = blocks.block[static_cast<size_t>(i)];
        DrawDibDraw(seq.m_hDrawDib, seq.m_hDC, b.xDst, b.yDst, b.dxDst, b.dyDst, &seq.m_bih,
                    seq.m_pDisplayBits.get(), b.xSrc, b.ySrc, b.dxSrc, b.dySrc,
                    DDF_SAME_HDC | DDF_SAME_DRAW);
    }
}

void COstrandView::RefreshStatusBar() {
    CFrameWnd* frame = GetTopLevelFrame();
    if (!frame) return;
    if (CControlBar* bar = frame->GetControlBar(AFX_IDW_STATUS_BAR))
        bar->OnUpdateCmdUI(frame, TRUE);
}

CFrameWnd* COstrandView::GetTopLevelFrame() const {
    return dynamic_cast<CFrameWnd*>(window());
}

void COstrandView::Invalidate(BOOL) {
    viewport()->update();
}

void COstrandView::GetWindowRect(CRect* rect) const {
    *rect = WindowRectOf(*this);
}

void COstrandView::GetClientRect(CRect* rect) const {
    // The viewport is laid out only once the view has been shown; before that the client area is
    // what lies inside the border.
    const QSize size = isVisible() ? viewport()->size() : contentsRect().size();
    *rect = CRect{0, 0, size.width(), size.height()};
}

BOOL COstrandView::IsWindowVisible() const {
    return isVisible() ? TRUE : FALSE;
}
