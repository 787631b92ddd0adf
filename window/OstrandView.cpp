#include "window/OstrandView.h"

#include "document/OstrandDoc.h"
#include "engine/PairOnDisplay.h"
#include "engine/PixelSamples.h"
#include "platform/AfxMessageBox.h"
#include "platform/CControlBar.h"
#include "platform/CFrameWnd.h"
#include "platform/CSentMessages.h"
#include "platform/CStatusBar.h"
#include "platform/QtWindowRects.h"
#include "platform/ShmPresenter.h"
#include "platform/ShmViewport.h"
#include "resources/Resource.h"
#include "window/MainFrameState.h"
#include "window/PaintBlocks.h"
#include "window/PixelReadout.h"
#include "window/PsnrPane.h"
#include "window/SampleTexts.h"
#include "window/ScrollArithmetic.h"
#include "window/ScrollBarReset.h"
#include "window/ViewCast.h"
#include "window/WindowFit.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <string_view>

COstrandView* AsOstrandView(CView* view) {
    return dynamic_cast<COstrandView*>(view);
}

COstrandView::COstrandView(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_hBar(Qt::Horizontal, this, [this](int code, int position) { OnHScroll(code, position); }),
      m_vBar(Qt::Vertical, this, [this](int code, int position) { OnVScroll(code, position); }),
      m_sentMessages(
          std::make_unique<CSentMessages>([this](unsigned message, WPARAM wParam, LPARAM lParam) {
              return WindowProc(message, wParam, lParam);
          })) {
    m_viewport = new CShmViewport;
    setViewport(m_viewport);
    // A sunken client edge, and no scroll bars until the picture needs them. The view shows its
    // own bars itself (the scroll area's are never used): a shown bar takes its room from the
    // client area, as the size arithmetic expects.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hBar.Bar()->installEventFilter(this);
    m_vBar.Bar()->installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    // The pixel pane follows the pointer without a button held.
    viewport()->setMouseTracking(true);
    // Redraw requests paint over the last picture; only the paint cycle fills the background.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

COstrandView::~COstrandView() {
    m_sentMessages.reset(); // a sender still waiting is released before the view goes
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
    CShmPresenter* presenter = m_viewport->PresenterInUse();
    if (presenter && !m_dc.IsPainting()) {
        // The picture is in the image and the status bar's panes hold this frame's texts: nothing
        // that follows looks at the frame, so the playback thread may compose the next one
        // meanwhile (a redraw request is handled whole before the next is taken).
        m_sentMessages->Reply(0);
        // The status bar is painted first: Qt's backing store waits there for the server to
        // finish what it was given, the last picture included, and this picture goes after, so
        // the server copies it while the next one is composed and painted.
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
        presenter->Present();
    }
    return 0;
}

LRESULT COstrandView::OnPlaybackEnded(WPARAM, LPARAM) {
    if (COstrandDoc* doc = GetDocument()) doc->PlaybackEnded();
    return 0;
}

LRESULT COstrandView::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (QThread::currentThread() == thread()) return WindowProc(message, wParam, lParam);
    return m_sentMessages->Send(message, wParam, lParam);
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
    if (!m_viewport->PaintsThroughPresenter()) {
        QPainter painter(viewport());
        Paint(painter, event->rect(), nullptr);
        return;
    }
    CShmPresenter* presenter = m_viewport->Presenter();
    QImage* image = presenter ? presenter->Begin(event->region(), viewport()->size()) : nullptr;
    if (!image) {
        m_viewport->GiveUp(); // the backing store paints it all again
        return;
    }
    {
        QPainter painter(image);
        // As a painter on the widget starts.
        painter.setPen(QPen(viewport()->palette().brush(viewport()->foregroundRole()), 1));
        painter.setFont(viewport()->font());
        Paint(painter, event->rect(), presenter);
    }
    presenter->End();
    // A redraw request hands its picture over once the status bar follows it.
    if (!m_bRedrawRequest) presenter->Present();
}

void COstrandView::Paint(QPainter& painter, const QRect& area, CPaintListener* listener) {
    // Drawing happens in window coordinates, from the outer corner of the view's border.
    const QPoint origin = viewport()->pos();
    m_dc.Begin(&painter, origin, area.translated(origin), listener);
    if (m_bRedrawRequest) {
        // A redraw request paints the whole viewport now and so takes over the paint a resize
        // has queued: the room the resize uncovered is filled first, as that paint would have.
        if (m_bUncovered) OnEraseBkgnd(&m_dc);
        DrawPicture();
    } else {
        OnEraseBkgnd(&m_dc);
        OnDraw(&m_dc);
    }
    m_bUncovered = false;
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
    const PaintInput in = CurrentPaintInput();
    const ZoomScale scale = ScaleOf(in);
    const bool described = scale.out == 1 && scale.in <= 2;
    const PaintBlocks blocks = ComputePaintBlocks(in);
    const bool texts = m_sampleTexts.Begin(seq, in, blocks, m_dc, viewport()->size(), font());
    if (texts && m_sampleTexts.Direct()) m_dc.SetRowOverlay(&m_sampleTexts);
    for (int i = 0; i < blocks.count; ++i) {
        const PaintBlock& b = blocks.block[static_cast<size_t>(i)];
        if (described)
            DrawDibDraw(seq.m_hDrawDib, seq.m_hDC, b.xDst, b.yDst, b.dxDst, b.dyDst, &seq.m_bih,
                        seq.m_pDisplayBits.get(), b.xSrc, b.ySrc, b.dxSrc, b.dySrc,
                        DDF_SAME_HDC | DDF_SAME_DRAW);
        else
            DrawDibZoom(seq.m_hDrawDib, seq.m_hDC, b.xDst, b.yDst, &seq.m_bih,
                        seq.m_pDisplayBits.get(), b.xSrc, b.ySrc, b.dxSrc, b.dySrc, scale.in,
                        scale.out);
    }
    m_dc.SetRowOverlay(nullptr);
    if (texts && !m_sampleTexts.Direct() && m_dc.Painter())
        m_sampleTexts.Draw(*m_dc.PainterToDrawOver());
    m_sampleTexts.End();
    DrawDifferenceMark();
}

PaintInput COstrandView::CurrentPaintInput() const {
    PaintInput in;
    const COstrandDoc* doc = GetDocument();
    if (!doc) return in;
    const CVidSeq& seq = doc->m_seq;
    CRect client;
    GetClientRect(&client);
    in.clientWidth = client.Width();
    in.clientHeight = client.Height();
    in.width = seq.m_nWidth;
    in.height = seq.m_nHeight;
    in.zoom = seq.m_bZoom;
    in.dual = seq.m_bDual;
    in.dualScroll = seq.m_bDualScroll;
    in.scrollX = m_nScrollX;
    in.scrollY = m_nScrollY;
    in.scale = m_zoomStep;
    in.clientLeft = viewport()->x();
    in.clientTop = viewport()->y();
    return in;
}

void COstrandView::RefreshStatusBar() {
    CFrameWnd* frame = GetTopLevelFrame();
    if (!frame) return;
    if (CControlBar* bar = frame->GetControlBar(AFX_IDW_STATUS_BAR))
        bar->OnUpdateCmdUI(frame, TRUE);
    // A new frame, mode or zoom changes what lies under a pointer that has not moved.
    if (m_pointer || m_bDescribeMark) UpdatePixelPane();
    UpdatePsnrPane();
}

void COstrandView::SetPointer(std::optional<QPoint> viewportPoint) {
    m_pointer = viewportPoint;
    m_bDescribeMark = false;
    UpdatePixelPane();
}

void COstrandView::UpdatePsnrPane() {
    COstrandDoc* doc = GetDocument();
    CFrameWnd* frame = GetTopLevelFrame();
    auto* bar =
        frame ? dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR)) : nullptr;
    if (!doc || !bar) return;
    const int index = bar->CommandToIndex(ID_INDICATOR_PSNR);
    if (index < 0) return;
    // Computed only while it can be seen; the text's room is kept, so that a played frame
    // allocates nothing.
    char text[sizeof kPsnrPaneTemplate + 16];
    const size_t n = bar->isVisible() ? FormatPsnrPane(doc->m_seq, text, sizeof text) : 0;
    if (m_psnrText.capacity() < sizeof text) m_psnrText.reserve(sizeof text);
    if (std::string_view(text, n) == m_psnrText) return;
    m_psnrText.assign(text, n);
    bar->SetPaneText(index, m_psnrText, TRUE);
}

void COstrandView::SetDifferenceMark(std::optional<DifferenceMark> mark) {
    m_mark = mark;
    m_bDescribeMark = mark.has_value();
    viewport()->update();
    UpdatePixelPane();
}

bool COstrandView::MarkApplies() const {
    const COstrandDoc* doc = GetDocument();
    if (!doc || !m_mark || !doc->GetFrameState()) return false;
    const CVidSeq& seq = doc->m_seq;
    return doc->GetFrameState()->m_nFrameNumber == m_mark->frame && seq.GeometryIsSetUp() &&
           seq.m_nFrameBytes == m_mark->frameBytes && seq.m_pFile && seq.m_pDualFile &&
           seq.m_pFile->GetFilePath() == m_mark->pathA &&
           seq.m_pDualFile->GetFilePath() == m_mark->pathB;
}

COstrandView::MarkRects COstrandView::DifferenceMarkRects() const {
    MarkRects rects;
    const COstrandDoc* doc = GetDocument();
    if (!doc || !MarkApplies()) return rects;
    const CVidSeq& seq = doc->m_seq;
    const PixelBox box = PixelsShowingSample(seq, m_mark->at);
    const PaintInput in = CurrentPaintInput();
    for (bool right : {false, true}) {
        if (right && !seq.m_bDual) break;
        const auto first = ViewRectOf(in, {right, box.x, box.y});
        const auto last = ViewRectOf(in, {right, box.x + box.width - 1, box.y + box.height - 1});
        if (!first || !last) continue;
        rects.rect[static_cast<size_t>(rects.count++)] = {first->x, first->y,
                                                          last->x + last->width - first->x,
                                                          last->y + last->height - first->y};
    }
    return rects;
}

// A box of two lines, red inside white, just outside the sample's pixels, so that it stands out
// on any picture and leaves the sample itself to be seen.
void COstrandView::DrawDifferenceMark() {
    if (!m_dc.Painter() || !m_mark) return;
    const MarkRects rects = DifferenceMarkRects();
    if (rects.count == 0) return;
    QPainter* painter = m_dc.PainterToDrawOver();
    const QPoint origin = m_dc.Origin();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    for (int i = 0; i < rects.count; ++i) {
        const ViewRect& r = rects.rect[static_cast<size_t>(i)];
        const QRect box(r.x - origin.x(), r.y - origin.y(), r.width, r.height);
        painter->setPen(QPen(Qt::red, 1));
        painter->drawRect(box.adjusted(-2, -2, 1, 1));
        painter->setPen(QPen(Qt::white, 1));
        painter->drawRect(box.adjusted(-3, -3, 2, 2));
    }
    painter->restore();
}

std::string COstrandView::PixelReadoutText() {
    std::string text;
    ReadOutPixel(text);
    return text;
}

void COstrandView::ReadOutPixel(std::string& text) {
    text.clear();
    COstrandDoc* doc = GetDocument();
    if (!doc || (!m_pointer && !m_bDescribeMark)) return;
    CVidSeq& seq = doc->m_seq;
    std::optional<FramePoint> point;
    if (m_bDescribeMark && MarkApplies()) {
        const PixelBox box = PixelsShowingSample(seq, m_mark->at);
        point = FramePoint{false, box.x, box.y};
    } else if (m_pointer) {
        const QPoint at = *m_pointer + viewport()->pos();
        point = FramePointAt(CurrentPaintInput(), at.x(), at.y());
    }
    if (!point) return;
    // The playback thread writes the frame buffers under the frame lock.
    std::unique_lock frameLock(seq.m_frameLock, std::defer_lock);
    if (seq.m_bPlaying) frameLock.lock();
    YuvSample left, right;
    if (!ReadDisplayedSample(seq, false, point->x, point->y, &left)) return;
    const bool pair =
        seq.HasDualPicture() && ReadDisplayedSample(seq, true, point->x, point->y, &right);
    FormatPixelReadout(text, point->x, point->y, left, pair ? &right : nullptr);
}

void COstrandView::UpdatePixelPane() {
    CFrameWnd* frame = GetTopLevelFrame();
    auto* bar =
        frame ? dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR)) : nullptr;
    if (!bar) return;
    const int index = bar->CommandToIndex(ID_INDICATOR_PIXEL);
    if (index < 0) return;
    // The text's room is kept from frame to frame: following playback allocates nothing.
    ReadOutPixel(m_pixelText);
    if (m_pixelText != m_shownPixelText) {
        m_shownPixelText.assign(m_pixelText);
        bar->SetPaneText(index, m_pixelText, TRUE);
    }
}

void COstrandView::mouseMoveEvent(QMouseEvent* event) {
    SetPointer(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool COstrandView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) SetPointer(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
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
    // what lies inside the border and beside the shown bars.
    const QSize size =
        isVisible() ? viewport()->size() : contentsRect().marginsRemoved(viewportMargins()).size();
    *rect = CRect{0, 0, size.width(), size.height()};
}

BOOL COstrandView::IsWindowVisible() const {
    return isVisible() ? TRUE : FALSE;
}

// Scrolling. Positions are display pixels; the offsets are picture pixels, the position divided
// by the zoom factor.

namespace {

int DualOf(const CVidSeq& seq) {
    return seq.m_bDual ? 2 : 1;
}

} // namespace

ZoomScale COstrandView::CurrentZoom() const {
    return ScaleOf(CurrentPaintInput());
}

void COstrandView::SetZoom(ZoomScale scale) {
    COstrandDoc* doc = GetDocument();
    if (!doc) return;
    // 2x is the Zoom's own step, with its check mark; the window stays as it is.
    const bool twice = scale == ZoomScale{2, 1};
    doc->m_seq.m_bZoom = twice ? TRUE : FALSE;
    m_zoomStep = twice ? kActualPixels : scale;
}

void COstrandView::ZoomAround(ZoomScale next, int viewX, int viewY) {
    ZoomTo(next, ZoomAnchor{CurrentPaintInput(), viewX, viewY});
}

void COstrandView::ZoomTo(ZoomScale next, const std::optional<ZoomAnchor>& anchor) {
    COstrandDoc* doc = GetDocument();
    if (!doc || doc->m_seq.m_nWidth == 0) return;
    CVidSeq& seq = doc->m_seq;
    SetZoom(next);
    m_bUncovered = true; // the picture's size changes: what lay beyond it is cleared
    // As the zoom toggle does: both bars go first, so that a bar the smaller picture no longer
    // needs does not keep the other one (its own removal's size notice would be ignored).
    HideViewScrollBars(seq);
    CRect client;
    GetClientRect(&client);
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    // The offsets follow from the pane as the new zoom lays it out, its bars settled.
    const ScrollOffsets wanted = anchor ? OffsetsZoomedAround(anchor->before, CurrentPaintInput(),
                                                              anchor->viewX, anchor->viewY)
                                        : ScrollOffsets{};
    const auto place = [&](CViewScrollBar& bar, BOOL shown, int64_t offset, int32_t& field) {
        if (!shown) {
            field = 0;
            return;
        }
        bar.SetScrollPos(static_cast<int>(
            std::clamp<int64_t>(ScrollPositionOf(offset, next), 0, bar.GetScrollLimit())));
        field = static_cast<int32_t>(PictureOffsetOf(bar.GetScrollPos(), next));
    };
    place(m_hBar, seq.m_bHScroll, wanted.x, m_nScrollX);
    place(m_vBar, seq.m_bVScroll, wanted.y, m_nScrollY);
    ::SendMessage(GetSafeHwnd(), WM_USER, 0, 0);
}

QPoint COstrandView::ClientCentre() const {
    CRect client;
    GetClientRect(&client);
    return viewport()->pos() + QPoint(client.Width() / 2, client.Height() / 2);
}

void COstrandView::ZoomBySteps(int steps) {
    const QPoint centre = ClientCentre();
    ZoomAround(ZoomStepFrom(CurrentZoom(), steps), centre.x(), centre.y());
}

void COstrandView::ZoomToActualPixels() {
    const QPoint centre = ClientCentre();
    ZoomAround(kActualPixels, centre.x(), centre.y());
}

void COstrandView::ZoomToFit() {
    const COstrandDoc* doc = GetDocument();
    if (!doc || doc->m_seq.m_nWidth == 0) return;
    const CVidSeq& seq = doc->m_seq;
    const QSize room = contentsRect().size(); // the client area with no bar shown
    // The whole picture shows from its top-left corner.
    ZoomTo(FitZoomStep(room.width(), room.height(), seq.m_nWidth, seq.m_nHeight, DualOf(seq)),
           std::nullopt);
}

CViewScrollBar& COstrandView::Bar(int nBar) {
    return nBar == SB_VERT ? m_vBar : m_hBar;
}

const CViewScrollBar& COstrandView::Bar(int nBar) const {
    return nBar == SB_VERT ? m_vBar : m_hBar;
}

void COstrandView::resizeEvent(QResizeEvent* event) {
    m_bUncovered = true;
    LayOutScrollBars();
    OnSize(SIZE_RESTORED, event->size().width(), event->size().height());
}

void COstrandView::OnSize(UINT, int cx, int cy) {
    if (m_bInScrollSetup) return;
    COstrandDoc* doc = GetDocument();
    if (!doc) return;
    CVidSeq& seq = doc->m_seq;
    if (seq.m_nWidth == 0) return;

    const ZoomScale z = CurrentZoom();
    const int d = DualOf(seq);
    const int sW = HorizontalSlack(cx, seq.m_nWidth, z, d);
    const int sH = VerticalSlack(cy, seq.m_nHeight, z);
    const ScrollBarsShown now{seq.m_bHScroll != FALSE, seq.m_bVScroll != FALSE};
    const ScrollBarsShown next =
        DecideScrollBars(now, sW, sH, m_vBar.Thickness(), m_hBar.Thickness());

    // Each change of a bar resizes the client area at once; the guard makes this handler ignore
    // the notifications that causes, so this one settles both bars.
    const auto apply = [&](int nBar, bool shown, bool wanted, BOOL& flag) {
        if (shown == wanted) return;
        flag = wanted ? TRUE : FALSE;
        m_bInScrollSetup = TRUE;
        if (wanted) SetScrollPos(nBar, 0); // a newly shown bar starts at the beginning
        ShowScrollBar(nBar, wanted ? TRUE : FALSE);
        m_bInScrollSetup = FALSE;
    };
    apply(SB_HORZ, now.horizontal, next.horizontal, seq.m_bHScroll);
    apply(SB_VERT, now.vertical, next.vertical, seq.m_bVScroll);

    UpdateScrollRanges(cx, cy);
}

void COstrandView::UpdateScrollRanges(int cx, int cy) {
    COstrandDoc* doc = GetDocument();
    if (!doc) return;
    const CVidSeq& seq = doc->m_seq;
    const ZoomScale z = CurrentZoom();
    const int d = DualOf(seq);

    if (seq.m_bHScroll)
        ApplyScrollRange(m_hBar,
                         HorizontalScrollRange(cx, seq.m_nWidth, z, d, seq.m_bDualScroll != FALSE),
                         z, m_nScrollX);
    else
        m_nScrollX = 0;

    if (seq.m_bVScroll)
        ApplyScrollRange(m_vBar, VerticalScrollRange(cy, seq.m_nHeight, z), z, m_nScrollY);
    else
        m_nScrollY = 0;
}

void COstrandView::ApplyScrollRange(CViewScrollBar& bar, const ScrollRange& range, ZoomScale scale,
                                    int32_t& offset) {
    // The offset comes from the position before the new range; the bar may then move down to its
    // new largest position while the offset waits for the next scroll action.
    const int p = bar.GetScrollPos();
    m_bInScrollSetup = TRUE;
    offset = static_cast<int32_t>(PictureOffsetOf(p, scale));
    bar.SetScrollInfo(range);
    m_bInScrollSetup = FALSE;
}

void COstrandView::OnHScroll(UINT nSBCode, UINT nPos, QScrollBar*) {
    Scroll(m_hBar, m_nScrollX, nSBCode, nPos);
}

void COstrandView::OnVScroll(UINT nSBCode, UINT nPos, QScrollBar*) {
    Scroll(m_vBar, m_nScrollY, nSBCode, nPos);
}

void COstrandView::Scroll(CViewScrollBar& bar, int32_t& offset, UINT nSBCode, UINT nPos) {
    const int position = ScrollPositionAfter(static_cast<int>(nSBCode), bar.GetScrollPos(),
                                             bar.GetScrollInfo(), static_cast<int>(nPos));
    bar.SetScrollPos(position);
    offset = static_cast<int32_t>(PictureOffsetOf(position, CurrentZoom()));
    // The picture follows the bar at once, also while the thumb is dragged.
    ::SendMessage(GetSafeHwnd(), WM_USER, 0, 0);
}

void COstrandView::ShowScrollBar(int nBar, BOOL bShow) {
    // Bars change with the picture's size or zoom: what lay beyond the old picture is cleared.
    m_bUncovered = true;
    if (nBar == SB_HORZ || nBar == SB_BOTH) m_hBar.SetShown(bShow != FALSE);
    if (nBar == SB_VERT || nBar == SB_BOTH) m_vBar.SetShown(bShow != FALSE);
    // The room a shown bar takes comes off the viewport, which is resized now; when the view is
    // visible that size notification arrives before this returns.
    setViewportMargins(0, 0, m_vBar.IsShown() ? m_vBar.Thickness() : 0,
                       m_hBar.IsShown() ? m_hBar.Thickness() : 0);
    LayOutScrollBars();
}

void COstrandView::LayOutScrollBars() {
    // The bars lie along the viewport's right and bottom edges, in the room its margins leave.
    const QRect client = viewport()->geometry();
    m_hBar.Bar()->setGeometry(client.left(), client.bottom() + 1, client.width(),
                              m_hBar.Thickness());
    m_vBar.Bar()->setGeometry(client.right() + 1, client.top(), m_vBar.Thickness(),
                              client.height());
}

int COstrandView::GetScrollPos(int nBar) const {
    return Bar(nBar).GetScrollPos();
}

void COstrandView::SetScrollPos(int nBar, int nPos) {
    Bar(nBar).SetScrollPos(nPos);
}

ScrollRange COstrandView::GetScrollRange(int nBar) const {
    return Bar(nBar).GetScrollInfo();
}

int COstrandView::GetScrollLimit(int nBar) const {
    return Bar(nBar).GetScrollLimit();
}

BOOL COstrandView::IsScrollBarShown(int nBar) const {
    return Bar(nBar).IsShown() ? TRUE : FALSE;
}

QScrollBar* COstrandView::ScrollBarWidget(int nBar) const {
    return Bar(nBar).Bar();
}

void COstrandView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!(event->modifiers() & Qt::ControlModifier)) {
        WheelScroll(*event, false);
        return;
    }
    // Ctrl+wheel: a step a notch, around the sample under the pointer.
    m_nWheelZoomRemainder += event->angleDelta().y();
    const int steps = m_nWheelZoomRemainder / 120;
    m_nWheelZoomRemainder %= 120;
    if (steps == 0) return;
    const QPoint at = event->position().toPoint() + viewport()->pos();
    ZoomAround(ZoomStepFrom(CurrentZoom(), steps), at.x(), at.y());
}

bool COstrandView::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over a bar scrolls by the view's step, not the bar's single pixel.
    if (event->type() == QEvent::Wheel && (watched == m_hBar.Bar() || watched == m_vBar.Bar())) {
        WheelScroll(*static_cast<QWheelEvent*>(event), watched == m_hBar.Bar());
        event->accept();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void COstrandView::WheelScroll(const QWheelEvent& event, bool overHorizontalBar) {
    const QPoint angle = event.angleDelta();
    // A touchpad may turn both ways at once; Shift, or the pointer over the horizontal bar, turns
    // an up-and-down wheel sideways.
    int across = angle.x(), down = angle.y();
    if (overHorizontalBar || (event.modifiers() & Qt::ShiftModifier)) {
        across = down != 0 ? down : across;
        down = 0;
    }
    const auto turn = [this](CViewScrollBar& bar, int delta, int& remainder, bool horizontal) {
        if (delta == 0 || !bar.IsShown()) return;
        const int pixels = WheelScrollPixels(delta, &remainder);
        if (pixels == 0) return;
        const int64_t target =
            std::clamp<int64_t>(int64_t{bar.GetScrollPos()} + pixels, 0, bar.GetScrollLimit());
        if (horizontal)
            OnHScroll(SB_THUMBPOSITION, static_cast<UINT>(target));
        else
            OnVScroll(SB_THUMBPOSITION, static_cast<UINT>(target));
    };
    turn(m_hBar, across, m_nWheelRemainderX, true);
    turn(m_vBar, down, m_nWheelRemainderY, false);
}

void COstrandView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (event->spontaneous() || m_bShownBefore) return;
    m_bShownBefore = true;
    EnsureRoomForPicture();
}

void COstrandView::EnsureRoomForPicture() {
    const COstrandDoc* doc = GetDocument();
    CFrameWnd* frame = GetTopLevelFrame();
    if (!doc || !frame || doc->m_seq.m_nWidth == 0) return;
    const CVidSeq& seq = doc->m_seq;
    CRect outer;
    frame->GetWindowRect(&outer);
    const QSize room = contentsRect().size(); // the client area with no bar shown
    const ZoomScale z = CurrentZoom();
    const CSize size = GrowFrameForViewRoom(
        CSize{outer.Width(), outer.Height()}, CSize{room.width(), room.height()},
        DualOf(seq) * ScreenLength(seq.m_nWidth, z), ScreenLength(seq.m_nHeight, z));
    if (size.cx != outer.Width() || size.cy != outer.Height())
        frame->MoveWindow(outer.left, outer.top, size.cx, size.cy, TRUE);
}
