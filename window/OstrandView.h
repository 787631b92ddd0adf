// The viewer pane: paints the visible part of the display bitmap at a 5-pixel margin from its
// outer corner, on every redraw request and every paint, then refreshes the status bar.
#pragma once

#include "compare/PairMeasures.h"
#include "platform/CView.h"
#include "platform/PainterDC.h"
#include "window/PaintBlocks.h"
#include "window/SampleTexts.h"
#include "window/ViewScrollBar.h"
#include "window/ZoomSteps.h"

#include <QAbstractScrollArea>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class COstrandDoc;
class CShmViewport;
class CVidSeq;
class CSentMessages;
class QScrollBar;

// The size type of a size notification that is neither a minimise nor a maximise.
inline constexpr UINT SIZE_RESTORED = 0;

class COstrandView : public QAbstractScrollArea, public CView {
    Q_OBJECT
public:
    explicit COstrandView(QWidget* parent = nullptr);
    ~COstrandView() override;

    COstrandDoc* GetDocument() const;

    void OnInitialUpdate() override;
    // The paint cycle draws through the redraw request.
    void OnDraw(CDeviceContext* pDC);
    BOOL OnEraseBkgnd(CPainterDC* pDC);
    // WM_USER: paints the picture now, without erasing, and refreshes the status bar.
    LRESULT OnRedrawPicture(WPARAM wParam, LPARAM lParam);
    // WM_USER + 1: playback has ended.
    LRESULT OnPlaybackEnded(WPARAM wParam, LPARAM lParam);

    // Size notification with the new client size: shows or hides the bars as the picture needs
    // them, then sets their ranges. Ignored while m_bInScrollSetup is set.
    void OnSize(UINT nType, int cx, int cy);
    // Range and page of each shown bar for a cx x cy client area; the offsets follow the bars.
    void UpdateScrollRanges(int cx, int cy);
    // A scroll action: moves the bar, sets the offset and redraws at once. The bar argument is
    // for a separate scroll-bar control; the view's own bars pass none.
    void OnHScroll(UINT nSBCode, UINT nPos, QScrollBar* pScrollBar = nullptr);
    void OnVScroll(UINT nSBCode, UINT nPos, QScrollBar* pScrollBar = nullptr);

    // The view's own bars: SB_HORZ, SB_VERT or SB_BOTH. Showing or hiding a bar changes the
    // client area at once, which arrives as a size notification.
    void ShowScrollBar(int nBar, BOOL bShow);
    int GetScrollPos(int nBar) const;
    void SetScrollPos(int nBar, int nPos);
    ScrollRange GetScrollRange(int nBar) const;
    int GetScrollLimit(int nBar) const;
    BOOL IsScrollBarShown(int nBar) const;
    QScrollBar* ScrollBarWidget(int nBar) const;

    // From the view's own thread the message is handled at once; from any other thread the
    // sender waits until the view's thread has handled it.
    LRESULT SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

    HDC GetWindowDC() override { return &m_dc; }
    CFrameWnd* GetTopLevelFrame() const override;
    void Invalidate(BOOL bErase = TRUE) override;
    void GetWindowRect(CRect* rect) const override;
    void GetClientRect(CRect* rect) const override;
    BOOL IsWindowVisible() const override;

    // The colour of the pane around the picture: the active window border's.
    QColor ActiveBorderColour() const;

    // Zoom steps beside the 2x Zoom, which takes precedence while it is on: the step in force.
    ZoomScale CurrentZoom() const;
    // Changes the zoom, the window left as the user sized it, so that the sample under
    // (viewX, viewY), in view-window coordinates, stays under it.
    void ZoomAround(ZoomScale next, int viewX, int viewY);
    // `steps` steps up (positive) or down around the centre of the client area.
    void ZoomBySteps(int steps);
    void ZoomToActualPixels();
    // The largest step at which the whole picture, or both of a dual pair, fits the window.
    void ZoomToFit();
    // The 2x Zoom toggled: the steps start again from 1:1.
    void ResetZoomStep() { m_zoomStep = kActualPixels; }

    // What the pane paints now, the input of the paint arithmetic: with FramePointAt and
    // ViewRectOf it maps between view-window coordinates and frame samples at every zoom.
    PaintInput CurrentPaintInput() const;
    // The pixel pane's text for where the pointer is; empty off the pictures.
    std::string PixelReadoutText();
    // The pointer, in the viewport's coordinates, as the readout follows it; tests set it.
    void SetPointer(std::optional<QPoint> viewportPoint);

    // The first differing sample of frame `frame`, which Next and Previous Difference found: a box
    // marks it in both pictures while that frame is on display, and the pixel pane describes it
    // until the pointer moves.
    struct DifferenceMark {
        int32_t frame = 0;
        SamplePosition at;
        std::string pathA, pathB; // the pair it was found in, at this frame size
        int32_t frameBytes = 0;
    };
    void SetDifferenceMark(std::optional<DifferenceMark> mark);
    const std::optional<DifferenceMark>& GetDifferenceMark() const { return m_mark; }
    // The box around the marked sample in each picture shown, in view-window coordinates.
    struct MarkRects {
        int count = 0;
        std::array<ViewRect, 2> rect{};
    };
    MarkRects DifferenceMarkRects() const;

    // Offsets of the visible part, in picture pixels; 0 while there is no scroll bar.
    int32_t m_nScrollX = 0;
    int32_t m_nScrollY = 0;
    // Set while the scroll bars are being changed, so the size notices this causes are ignored.
    BOOL m_bInScrollSetup = FALSE;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The viewport's size changes: the view's size notification.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
    // One paint of `area` (viewport coordinates) through `painter`, which draws in the viewport's
    // coordinates.
    void Paint(QPainter& painter, const QRect& area, CPaintListener* listener);
    void DrawPicture();
    void RefreshStatusBar();
    // The pixel pane follows the pointer and the picture.
    void UpdatePixelPane();
    void ReadOutPixel(std::string& text);
    // The PSNR pane follows the frames on display.
    void UpdatePsnrPane();
    void DrawDifferenceMark();
    // The mark belongs to the frame and the pair on display.
    bool MarkApplies() const;
    void SetZoom(ZoomScale scale);
    // The zoom changes to `next`, the sample under `anchor`'s point kept under it as far as the
    // bars allow; without an anchor the picture shows from its top-left corner.
    struct ZoomAnchor {
        PaintInput before; // the pane as it was painted
        int32_t viewX = 0, viewY = 0;
    };
    void ZoomTo(ZoomScale next, const std::optional<ZoomAnchor>& anchor);
    QPoint ClientCentre() const; // in view-window coordinates
    void Scroll(CViewScrollBar& bar, int32_t& offset, UINT nSBCode, UINT nPos);
    // A shown bar takes its new range and page; its offset follows the position it had.
    void ApplyScrollRange(CViewScrollBar& bar, const ScrollRange& range, ZoomScale scale,
                          int32_t& offset);
    // Turns the wheel into scroll actions: up and down on the vertical bar, sideways on the
    // horizontal one, and up and down there too with Shift or over the horizontal bar.
    void WheelScroll(const QWheelEvent& event, bool overHorizontalBar);
    void LayOutScrollBars();
    // Once the window is shown and laid out for real, the view keeps room for the picture.
    void EnsureRoomForPicture();
    CViewScrollBar& Bar(int nBar);
    const CViewScrollBar& Bar(int nBar) const;

    CShmViewport* m_viewport = nullptr; // owned by the scroll area
    CPainterDC m_dc;
    bool m_bRedrawRequest = false; // the paint under way is a redraw request: no erasing
    bool m_bUncovered = true;      // resized since the last paint: the next paint erases first
    bool m_bShownBefore = false;
    int m_nWheelRemainderX = 0; // fractions of a pixel the wheel has turned, see WheelScrollPixels
    int m_nWheelRemainderY = 0;
    int m_nWheelZoomRemainder = 0; // eighths of a degree the wheel turned with Ctrl held
    ZoomScale m_zoomStep = kActualPixels;
    std::optional<QPoint> m_pointer;           // over the viewport, in its coordinates
    std::string m_pixelText, m_shownPixelText; // the pixel pane's text, new and shown
    std::optional<DifferenceMark> m_mark;
    bool m_bDescribeMark = false; // the pixel pane describes the mark, not the pointer
    std::string m_psnrText;       // the PSNR pane's text, its room kept from frame to frame
    CSampleTexts m_sampleTexts;   // the values written over the pixels from 16x on
    CViewScrollBar m_hBar;
    CViewScrollBar m_vBar;
    std::unique_ptr<CSentMessages> m_sentMessages; // messages from the playback thread
};
