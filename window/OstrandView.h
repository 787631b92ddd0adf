// The viewer pane: paints the visible part of the display bitmap at a 5-pixel margin from its
// outer corner, on every redraw request and every paint, then refreshes the status bar.
#pragma once

#include "platform/CView.h"
#include "platform/PainterDC.h"

#include <QAbstractScrollArea>

#include <cstdint>

class COstrandDoc;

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

    // Offsets of the visible part, in picture pixels; 0 while there is no scroll bar.
    int32_t m_nScrollX = 0;
    int32_t m_nScrollY = 0;
    // Set while the scroll bars are being changed, so the size notices this causes are ignored.
    BOOL m_bInScrollSetup = FALSE;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
    void DrawPicture();
    void RefreshStatusBar();

    CPainterDC m_dc;
    bool m_bRedrawRequest = false; // the paint under way is a redraw request: no erasing
};
