// Hands a native window's paints to the X server through two shared-memory images in turn: the
// next paint is drawn into one while the server still copies the last one out of the other, where
// Qt's backing store, with one shared image, waits for that copy before it lets anything be drawn.
// Each paint is handed over whole, in one put, so a frame is never shown in parts.
#pragma once

#include "platform/PainterDC.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <array>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

class CShmPresenter final : public CPaintListener {
public:
    // A presenter for the native window `window` on the X display `displayName`; null when the
    // display, its MIT-SHM extension or the window's visual does not allow one (32-bit pixels laid
    // out as Qt's RGB32 images).
    static std::unique_ptr<CShmPresenter> Create(const char* displayName, uint32_t window);
    ~CShmPresenter();
    CShmPresenter(const CShmPresenter&) = delete;
    CShmPresenter& operator=(const CShmPresenter&) = delete;

    // The image to paint `region` of a window of `size` into, its system clip set to the region:
    // it shows what the window shows. Null when shared memory cannot be had at this size: the
    // presenter is of no further use.
    QImage* Begin(const QRegion& region, QSize size);
    // The paint is complete; the painter must have ended.
    void End();
    // Hands the last paint's bounding rectangle to the server, if it has not been yet (the next
    // Begin does at the latest).
    void Present();

    // CPaintListener: painter coordinates are the image's.
    void WillCover(const QRect& rect) override;
    void WillDrawOver() override;

private:
    struct Segment;
    CShmPresenter(xcb_connection_t* connection, uint32_t window, uint8_t depth);
    bool Allocate(QSize size);
    void Release();
    // Waits until the server has read all it was given of `segment`; false when the connection
    // broke.
    bool WaitUntilRead(Segment& segment);
    // The window's `rect` into the start of `into`, rows packed; false when it cannot be read
    // (a window not shown yet, painted whole before it is seen).
    bool ReadWindow(const QRect& rect, Segment& into);
    // The parts of the target older than the window are brought up to date: from the other image,
    // or from the window before either image has been handed over.
    void CatchUp();
    static void CopyRows(const uchar* from, qsizetype fromStride, QPoint fromAt, Segment& to,
                         const QRect& r);
    // `rect` of the segment is older than the window.
    static void Stale(Segment& segment, const QRect& rect);

    xcb_connection_t* m_connection;
    const uint32_t m_window;
    const uint8_t m_depth;
    uint8_t m_completionEvent = 0;
    uint32_t m_gc = 0;
    QSize m_size;
    std::array<std::unique_ptr<Segment>, 2> m_segment;
    int m_target = 0;    // the segment painted next, or being painted
    QRegion m_region;    // the paint under way
    QRect m_painted;     // its bounding rectangle
    QRect m_unpresented; // of a paint not handed over yet
    bool m_painting = false;
    bool m_windowIsSource = false; // nothing handed over since the images were made
};
