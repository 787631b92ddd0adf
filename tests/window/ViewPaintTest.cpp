// The viewer pane's painting: the start-up picture at the margin, redraw requests from any
// thread, and the status bar following every redraw.
#include "tests/app/AppTestSupport.h"

#include "platform/Dib.h"
#include "window/PaintBlocks.h"

#include <QCoreApplication>
#include <QImage>

#include <atomic>
#include <thread>

namespace {

using ViewPaintTest = GuiTest;

// The colour of bitmap pixel (x, y), counted from the picture's top-left corner.
QRgb BitmapPixel(const CVidSeq& seq, int x, int y) {
    const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
    const uint8_t* p = seq.m_pDisplayBits.get() + (seq.m_bih.biHeight - 1 - y) * pitch + 3 * x;
    return qRgb(p[2], p[1], p[0]);
}

TEST_F(ViewPaintTest, StartupPictureAtTheMarginFromTheOuterCorner) {
    ASSERT_TRUE(Start());
    const CVidSeq& seq = Doc().m_seq;
    const QImage shot = View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), View().size());

    CRect client;
    View().GetClientRect(&client);
    PaintInput in;
    in.clientWidth = client.Width();
    in.clientHeight = client.Height();
    in.width = seq.m_nWidth;
    in.height = seq.m_nHeight;
    in.dualScroll = TRUE;
    const PaintBlocks blocks = ComputePaintBlocks(in);
    ASSERT_EQ(blocks.count, 1);
    const PaintBlock& b = blocks.block[0];
    ASSERT_GT(b.dxDst, 300);
    ASSERT_EQ(b.dyDst, 288);

    int wrong = 0;
    for (int y = 0; y < b.dyDst; ++y)
        for (int x = 0; x < b.dxDst; ++x)
            if (shot.pixel(5 + x, 5 + y) != BitmapPixel(seq, x, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
    // The picture's known corners: top-left blue 144, bottom-left blue 70.
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 0, 144));
    EXPECT_EQ(shot.pixel(5, 5 + 287), qRgb(0, 0, 70));

    // Around the picture, inside the border, the pane shows the active-border colour.
    const QRgb background = View().ActiveBorderColour().rgb();
    const int border = View().frameWidth();
    EXPECT_EQ(shot.pixel(border, border), background);
    EXPECT_EQ(shot.pixel(4, 100), background);
    EXPECT_EQ(shot.pixel(100, 4), background);
    EXPECT_EQ(shot.pixel(100, 5 + 288), background);
}

TEST_F(ViewPaintTest, ZoomedPictureDoublesEveryPixel) {
    ASSERT_TRUE(Start({"176", "144"}));
    CVidSeq& seq = Doc().m_seq;
    seq.m_bZoom = TRUE;
    const QImage shot = View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(shot.pixel(5 + x, 5 + y), BitmapPixel(seq, x / 2, y / 2)) << x << "," << y;
}

TEST_F(ViewPaintTest, StatusBarFollowsEveryRedraw) {
    ASSERT_TRUE(Start());
    Frame().m_nFrameNumber = 7;
    Frame().m_dMeasuredFps = 29.97;
    SendMessage(View().GetSafeHwnd(), WM_USER, 0, 0);
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(1), "0007");
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(3), "029.97");
}

// The sender waits until the view's thread has painted: what the sender changes afterwards is
// not what the status bar shows.
TEST_F(ViewPaintTest, RedrawFromAnotherThreadWaitsForThePaint) {
    ASSERT_TRUE(Start());
    CMainFrameState& state = Frame();
    const HWND view = View().GetSafeHwnd();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        state.m_nFrameNumber = 42;
        SendMessage(view, WM_USER, 0, 0);
        state.m_nFrameNumber = 43;
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(1), "0042");
}

TEST_F(ViewPaintTest, AViewWithoutADocumentSaysSo) {
    COstrandView view;
    view.OnDraw(nullptr);
    EXPECT_EQ(m_messages, (std::vector<std::string>{"OnDraw, pDoc is NULL", "pDoc is NULL"}));
}

} // namespace
