// The viewer's side of comparing a pair: the pixel pane, zoom steps beside the 2x Zoom, one
// plane at a time, and saving or copying the picture.
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include "engine/PixelSamples.h"
#include "platform/CStatusBar.h"
#include "platform/Dib.h"
#include "resources/Resource.h"
#include "window/PaintBlocks.h"
#include "window/SavePicture.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <sys/stat.h>

namespace {

constexpr int kW = 33, kH = 17; // odd both ways
constexpr int kFrameBytes = kW * kH + 2 * (kW * kH / 4);

class ComparingViewTest : public GuiTest {
protected:
    void TearDown() override {
        SetSavePictureDialogHandlerForTesting({});
        GuiTest::TearDown();
    }

    // A frame whose samples differ from place to place; `salt` makes a second file differ.
    std::string Clip(const std::string& name, int salt) const {
        std::vector<uint8_t> bytes(kFrameBytes);
        for (int i = 0; i < kFrameBytes; ++i)
            bytes[size_t(i)] = uint8_t(i * 7 + (i % 5 == 0 ? salt : 0));
        return m_dir.Write(name, bytes);
    }

    void StartWith(const std::string& primary) {
        const std::string w = std::to_string(kW), h = std::to_string(kH);
        ASSERT_TRUE(Start({w.c_str(), h.c_str(), "25", primary.c_str()}));
        // Room for a few zoom steps without scroll bars, and more with them.
        Frame().resize(700, 500);
        QCoreApplication::processEvents();
    }

    std::string PixelPane() const {
        const CStatusBar& bar = Frame().m_wndStatusBar;
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_PIXEL));
    }

    // The viewport point over frame sample (x, y) of one picture, at the zoom in force.
    QPoint Over(int x, int y, bool right = false) const {
        const std::optional<ViewRect> r = ViewRectOf(View().CurrentPaintInput(), {right, x, y});
        EXPECT_TRUE(r.has_value());
        return r ? QPoint(r->x + r->width / 2, r->y + r->height / 2) - View().viewport()->pos()
                 : QPoint();
    }

    void MoveTo(QPoint viewportPoint) {
        QMouseEvent move(QEvent::MouseMove, QPointF(viewportPoint),
                         QPointF(View().viewport()->mapToGlobal(viewportPoint)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View().viewport(), &move);
    }

    void CtrlWheel(QPoint viewportPoint, int notches) {
        QWheelEvent wheel(QPointF(viewportPoint),
                          QPointF(View().viewport()->mapToGlobal(viewportPoint)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View().viewport(), &wheel);
    }

    QImage Shot() const { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The composed colour of bitmap pixel (x, y), counted from the top-left corner.
    QRgb BitmapPixel(int x, int y) const {
        const CVidSeq& seq = Doc().m_seq;
        const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
        const uint8_t* p =
            seq.m_pDisplayBits.get() + (seq.m_bih.biHeight - 1 - y) * pitch + 3 * int64_t{x};
        return qRgb(p[2], p[1], p[0]);
    }

    std::string Expected(int x, int y, bool dual) const {
        YuvSample l, r;
        ReadDisplayedSample(Doc().m_seq, false, x, y, &l);
        std::string text = std::to_string(x) + ", " + std::to_string(y) + "  ";
        const auto samples = [](const YuvSample& s) {
            return "Y " + std::to_string(s.y) + " U " + std::to_string(s.u) + " V " +
                   std::to_string(s.v);
        };
        if (!dual) return text + samples(l);
        ReadDisplayedSample(Doc().m_seq, true, x, y, &r);
        return text + "L " + samples(l) + " | R " + samples(r) + " | d " +
               samples(YuvSample{l.y - r.y, l.u - r.u, l.v - r.v});
    }

    // In delta mode at 16x and 32x, the picture scrolled to cut pixels at the left edge (and at
    // the top with `cutTop`) in a frame `height` high: the window's own pixels are those the
    // painter draws into a target it cannot write into, and the texts' pixels move from their
    // pixel's colour towards black or white.
    void ExpectValuesOnTheScreenDrawnThroughThePainter(int height, bool cutTop) {
        Frame().resize(900, height);
        Frame().OnCommand(ID_VIEW_DELTA);
        for (int i = 0; i < 4; ++i)
            Frame().OnCommand(ID_VIEW_ZOOMIN);
        for (const int zoom : {16, 32}) {
            SCOPED_TRACE(zoom);
            ASSERT_EQ(View().CurrentZoom(), (ZoomScale{zoom, 1}));
            View().OnHScroll(SB_THUMBPOSITION, 3 * zoom + 5); // pixels cut at the left edge
            if (cutTop) View().OnVScroll(SB_THUMBPOSITION, zoom + 7);
            QCoreApplication::processEvents();
            const QImage screen = Frame().screen()->grabWindow(Frame().winId()).toImage();
            // A 24-bit image is no target to write into: everything goes through the painter.
            QImage packed(View().size(), QImage::Format_RGB888);
            View().render(&packed);
            const QImage drawn = packed.convertToFormat(QImage::Format_RGB32);
            const QRect client(View().viewport()->pos(), View().viewport()->size());
            const QPoint toScreen = View().mapTo(&Frame(), QPoint(0, 0));
            const PaintBlocks blocks = ComputePaintBlocks(View().CurrentPaintInput());
            ASSERT_EQ(blocks.count, 2);
            int text = 0, differing = 0;
            for (int y = client.top(); y <= client.bottom(); ++y)
                for (int x = client.left(); x <= client.right(); ++x) {
                    const QRgb d = drawn.pixel(x, y);
                    if ((screen.pixel(QPoint(x, y) + toScreen) | 0xFF000000u) != d) ++differing;
                    // Text pixels move from the pixel's colour towards black or white.
                    const PaintBlock& b =
                        x >= blocks.block[1].xDst ? blocks.block[1] : blocks.block[0];
                    if (x < b.xDst || y < b.yDst || x >= b.xDst + b.dxDst || y >= b.yDst + b.dyDst)
                        continue;
                    const QRgb p =
                        BitmapPixel(b.xSrc + (x - b.xDst) / zoom, b.ySrc + (y - b.yDst) / zoom);
                    if (d == p) continue;
                    ++text;
                    const bool white = (qBlue(p) * 29 + qGreen(p) * 150 + qRed(p) * 77) >> 8 < 128;
                    const auto toward = [&](int from, int to) {
                        return white ? to >= from : to <= from;
                    };
                    ASSERT_TRUE(toward(qRed(p), qRed(d)) && toward(qGreen(p), qGreen(d)) &&
                                toward(qBlue(p), qBlue(d)))
                        << x << ", " << y;
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(text, 20 * (client.width() / zoom) * (client.height() / zoom) / 4);
            Frame().OnCommand(ID_VIEW_ZOOMIN);
        }
    }

    TempDir m_dir;
};

TEST_F(ComparingViewTest, PixelPaneDescribesTheSampleUnderThePointer) {
    StartWith(Clip("a.yuv", 0));
    EXPECT_EQ(PixelPane(), "");
    MoveTo(Over(4, 3));
    const uint8_t* f = Doc().m_seq.m_pFrame.get();
    EXPECT_EQ(PixelPane(), "4, 3  Y " + std::to_string(f[3 * kW + 4]) +
                               Expected(4, 3, false).substr(Expected(4, 3, false).find(" U ")));
    // The last column of an odd width, the top row of an odd height.
    MoveTo(Over(kW - 1, 0));
    EXPECT_EQ(PixelPane(), Expected(kW - 1, 0, false));
    // The margin is no picture: the pane is cleared, as on leaving the view.
    MoveTo(QPoint(1, 1));
    EXPECT_EQ(PixelPane(), "");
    MoveTo(Over(2, 2));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(View().viewport(), &leave);
    EXPECT_EQ(PixelPane(), "");
}

TEST_F(ComparingViewTest, PixelPaneOfAPairShowsBothAndTheirDifference) {
    StartWith(Clip("a.yuv", 0));
    Doc().OpenDualFile(Clip("b.yuv", 3));
    for (const bool right : {false, true}) {
        MoveTo(Over(5, 0, right)); // sample 5 of the Y plane differs by the salt
        const std::string text = PixelPane();
        EXPECT_EQ(text, Expected(5, 0, true));
        EXPECT_NE(text.find("| d Y -3 "), std::string::npos) << text;
    }
    Frame().OnCommand(ID_VIEW_DELTA);
    MoveTo(Over(6, 0, true));
    EXPECT_EQ(PixelPane(), Expected(6, 0, true));
}

TEST_F(ComparingViewTest, PixelPaneFollowsThePictureUnderAStillPointer) {
    const std::string a = Clip("a.yuv", 0);
    StartWith(a);
    MoveTo(Over(1, 1));
    const std::string before = PixelPane();
    // The frame changes under the pointer (as playback does), then the redraw request comes.
    Doc().m_seq.m_pFrame[kW + 1] ^= 0xFF;
    SendMessage(View().GetSafeHwnd(), WM_USER, 0, 0);
    EXPECT_NE(PixelPane(), before);
    EXPECT_EQ(PixelPane(), Expected(1, 1, false));
}

TEST_F(ComparingViewTest, CtrlWheelZoomsAroundThePointerAndRepeatsPixels) {
    StartWith(Clip("a.yuv", 0));
    AllowNarrowWindow();
    Frame().resize(260, 240); // at 8x the picture is larger than the pane
    QCoreApplication::processEvents();
    MoveTo(Over(10, 6));
    const QPoint at = Over(10, 6);
    CtrlWheel(at, 1);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{2, 1}));
    EXPECT_TRUE(Doc().m_seq.m_bZoom); // 2x is the Zoom's own step, checked in its menu item
    CtrlWheel(at, 2);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{8, 1}));
    EXPECT_FALSE(Doc().m_seq.m_bZoom);
    // The picture no longer fits: scroll bars reach the rest.
    EXPECT_TRUE(Doc().m_seq.m_bHScroll);
    // Where the pictures can scroll, the sample under the pointer stays there, and the pane
    // follows the new picture.
    const QPoint middle(120, 50);
    const QPoint window = middle + View().viewport()->pos();
    const std::optional<FramePoint> before =
        FramePointAt(View().CurrentPaintInput(), window.x(), window.y());
    ASSERT_TRUE(before.has_value());
    MoveTo(middle);
    CtrlWheel(middle, 1);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{16, 1}));
    EXPECT_EQ(FramePointAt(View().CurrentPaintInput(), window.x(), window.y()), before);
    EXPECT_EQ(PixelPane(), Expected(before->x, before->y, false));
    CtrlWheel(middle, -1);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{8, 1}));
    EXPECT_EQ(FramePointAt(View().CurrentPaintInput(), window.x(), window.y()), before);

    // Every screen pixel is its sample's colour, repeated 8 by 8, never smoothed.
    const QImage shot = Shot();
    const PaintInput in = View().CurrentPaintInput();
    const PaintBlocks blocks = ComputePaintBlocks(in);
    ASSERT_EQ(blocks.count, 1);
    const PaintBlock& b = blocks.block[0];
    const QRect client(View().viewport()->pos(), View().viewport()->size());
    int checked = 0;
    for (int y = b.yDst; y < b.yDst + b.dyDst && y < client.bottom(); ++y)
        for (int x = b.xDst; x < b.xDst + b.dxDst && x < client.right(); ++x, ++checked)
            ASSERT_EQ(shot.pixel(x, y),
                      BitmapPixel(b.xSrc + (x - b.xDst) / 8, b.ySrc + (y - b.yDst) / 8))
                << x << ", " << y;
    EXPECT_GT(checked, 8 * 8 * 20);
}

TEST_F(ComparingViewTest, KeysStepAroundTheCentreAndBackToActualPixels) {
    StartWith(Clip("a.yuv", 0));
    Frame().OnCommand(ID_VIEW_ZOOMOUT);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{1, 2}));
    Frame().OnCommand(ID_VIEW_ZOOMOUT);
    Frame().OnCommand(ID_VIEW_ZOOMOUT);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{1, 4}));
    // Reduced, every second (fourth) sample of every second (fourth) row shows.
    QImage shot = Shot();
    for (int y = 0; y < (kH + 3) / 4; ++y)
        for (int x = 0; x < (kW + 3) / 4; ++x)
            ASSERT_EQ(shot.pixel(5 + x, 5 + y), BitmapPixel(4 * x, 4 * y)) << x << ", " << y;
    for (int i = 0; i < 12; ++i)
        Frame().OnCommand(ID_VIEW_ZOOMIN);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{64, 1}));
    Frame().OnCommand(ID_VIEW_ZOOMACTUAL);
    EXPECT_EQ(View().CurrentZoom(), kActualPixels);
    EXPECT_FALSE(Doc().m_seq.m_bHScroll);
    EXPECT_FALSE(Doc().m_seq.m_bVScroll);
    // The 2x Zoom still toggles as ever, and its second press returns to 1:1 from any step.
    Frame().OnCommand(ID_VIEW_ZOOMIN);
    Frame().OnCommand(ID_VIEW_ZOOMIN);
    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_EQ(View().CurrentZoom(), (ZoomScale{2, 1}));
    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_EQ(View().CurrentZoom(), kActualPixels);
}

TEST_F(ComparingViewTest, ScrollBarsAndDualScrollWorkAtEveryStep) {
    StartWith(Clip("a.yuv", 0));
    Doc().OpenDualFile(Clip("b.yuv", 3));
    Frame().resize(400, 300);
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        Frame().OnCommand(ID_VIEW_ZOOMIN);
    ASSERT_EQ(View().CurrentZoom(), (ZoomScale{8, 1}));
    ASSERT_TRUE(Doc().m_seq.m_bHScroll);
    // Dual scroll: one position covers one picture's width, and both pictures move together.
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 8 * kW);
    ASSERT_GE(View().GetScrollLimit(SB_HORZ), 40);
    View().OnHScroll(SB_THUMBPOSITION, 43); // a position is a screen pixel: 5 pixels and 3/8
    EXPECT_EQ(View().m_nScrollX, 5);
    const PaintBlocks blocks = ComputePaintBlocks(View().CurrentPaintInput());
    ASSERT_EQ(blocks.count, 2);
    EXPECT_EQ(blocks.block[0].xSrc, 5);
    EXPECT_EQ(blocks.block[1].xSrc, kW + 5);
    const QImage shot = Shot();
    for (const PaintBlock& b : blocks.block)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shot.pixel(b.xDst + 8 * i + 3, b.yDst + 2), BitmapPixel(b.xSrc + i, 0));
    // Dual scroll off: one bar across both pictures side by side.
    Frame().OnCommand(ID_VIEW_DUALSCROLL);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 2 * 8 * kW);
    EXPECT_EQ(ComputePaintBlocks(View().CurrentPaintInput()).count, 1);
}

TEST_F(ComparingViewTest, FitShowsTheWholePictureAtTheLargestStep) {
    StartWith(Clip("a.yuv", 0));
    Frame().OnCommand(ID_VIEW_ZOOMFIT);
    const QSize room = View().viewport()->size();
    const ZoomScale fit = View().CurrentZoom();
    EXPECT_EQ(fit, FitZoomStep(room.width(), room.height(), kW, kH, 1));
    EXPECT_GE(fit.in, 8);
    EXPECT_FALSE(Doc().m_seq.m_bHScroll);
    EXPECT_FALSE(Doc().m_seq.m_bVScroll);
    const QRect before = Frame().geometry();
    Doc().OpenDualFile(Clip("b.yuv", 3));
    Frame().resize(before.size()); // the pair's open refits; the user sizes it back
    QCoreApplication::processEvents();
    Frame().OnCommand(ID_VIEW_ZOOMFIT);
    const QSize pairRoom = View().viewport()->size();
    EXPECT_EQ(View().CurrentZoom(), FitZoomStep(pairRoom.width(), pairRoom.height(), kW, kH, 2));
    EXPECT_EQ(Frame().geometry().size(), before.size()); // no refit
}

TEST_F(ComparingViewTest, ValuesAreWrittenOverPixelsFrom16x) {
    StartWith(Clip("a.yuv", 0));
    for (int i = 0; i < 3; ++i)
        Frame().OnCommand(ID_VIEW_ZOOMIN);
    ASSERT_EQ(View().CurrentZoom(), (ZoomScale{8, 1}));
    const auto textPixels = [&] {
        // Pixels of the first cell that are not the sample's colour: the text's.
        const QImage shot = Shot();
        const PaintBlock b = ComputePaintBlocks(View().CurrentPaintInput()).block[0];
        const int zoom = View().CurrentZoom().in;
        int count = 0;
        for (int y = 0; y < zoom; ++y)
            for (int x = 0; x < zoom; ++x) {
                const QRgb p = shot.pixel(b.xDst + x, b.yDst + y);
                if (p != BitmapPixel(b.xSrc, b.ySrc)) ++count;
            }
        return count;
    };
    EXPECT_EQ(textPixels(), 0);
    Frame().OnCommand(ID_VIEW_ZOOMIN);
    EXPECT_GT(textPixels(), 3);
    Frame().OnCommand(ID_VIEW_ZOOMIN);
    EXPECT_GT(textPixels(), 3);
}

// The values are written straight into the window's memory as its picture is widened there (a
// window's backing store, or a grab), and through the painter into any other target: both give
// the same pixels, in both pictures of a
// pair (the differences on the right in delta mode), in black or white as the pixel needs.
TEST_F(ComparingViewTest, ValuesOnTheScreenAreThoseDrawnThroughThePainter) {
    StartWith(Clip("a.yuv", 0));
    Doc().OpenDualFile(Clip("b.yuv", 3));
    ExpectValuesOnTheScreenDrawnThroughThePainter(600, false);
}

// The same at 10 bits, whose texts are longer and whose characters ink some pixels twice, the
// picture scrolled so that pixels are cut at the edges both ways.
TEST_F(ComparingViewTest, DeepValuesOnTheScreenAreThoseDrawnThroughThePainter) {
    // One whole frame of 4:2:0 samples, the chroma planes rounded up.
    constexpr int kSamples = kW * kH + 2 * ((kW + 1) / 2) * ((kH + 1) / 2);
    const auto clip = [&](const std::string& name, int salt) {
        std::vector<uint8_t> bytes(2 * size_t(kSamples));
        for (int i = 0; i < kSamples; ++i) {
            const int word = (i * 331 + (i % 5 == 0 ? salt : 0)) % 1024;
            bytes[2 * size_t(i)] = uint8_t(word & 0xff);
            bytes[2 * size_t(i) + 1] = uint8_t(word >> 8);
        }
        return m_dir.Write(name, bytes);
    };
    const std::string w = std::to_string(kW), h = std::to_string(kH);
    ASSERT_TRUE(
        Start({"--format=yuv420p10le", w.c_str(), h.c_str(), "25", clip("a.yuv", 0).c_str()}));
    Doc().OpenDualFile(clip("b.yuv", 500));
    ExpectValuesOnTheScreenDrawnThroughThePainter(320, true);
}

TEST_F(ComparingViewTest, PlaneShowsOnePlaneInGreyInEveryMode) {
    StartWith(Clip("a.yuv", 0));
    Doc().OpenDualFile(Clip("b.yuv", 3));
    Frame().OnCommand(ID_VIEW_PLANE_V);
    EXPECT_EQ(Doc().m_seq.m_nPlane, 3);
    YuvSample s;
    ASSERT_TRUE(ReadDisplayedSample(Doc().m_seq, false, 7, 4, &s));
    EXPECT_EQ(BitmapPixel(7, 4), qRgb(s.v, s.v, s.v));
    ASSERT_TRUE(ReadDisplayedSample(Doc().m_seq, true, 7, 4, &s));
    EXPECT_EQ(BitmapPixel(kW + 7, 4), qRgb(s.v, s.v, s.v));
    EXPECT_EQ(Shot().pixel(5 + 7, 5 + 4), BitmapPixel(7, 4));
    Frame().OnCommand(ID_VIEW_PLANE_ALL);
    EXPECT_EQ(Doc().m_seq.m_nPlane, 0);
}

TEST_F(ComparingViewTest, SavePictureWritesWhatTheViewShowsAt1To1) {
    StartWith(Clip("a.yuv", 0));
    Doc().OpenDualFile(Clip("b.yuv", 3));
    Frame().OnCommand(ID_VIEW_DELTA);
    Frame().OnCommand(ID_VIEW_ZOOMIN); // the zoom does not change what is saved
    const std::string path = m_dir.File("picture.png");
    SetSavePictureDialogHandlerForTesting([&] { return std::optional<std::string>(path); });
    Frame().OnCommand(ID_FILE_SAVEPICTURE);
    EXPECT_TRUE(m_messages.empty());
    const QImage saved(QString::fromStdString(path));
    ASSERT_EQ(saved.size(), QSize(2 * kW, kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 2 * kW; ++x)
            ASSERT_EQ(saved.pixel(x, y), BitmapPixel(x, y)) << x << ", " << y;

    // Cancelled: nothing is written, nothing said.
    SetSavePictureDialogHandlerForTesting([] { return std::optional<std::string>(); });
    Frame().OnCommand(ID_FILE_SAVEPICTURE);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ComparingViewTest, APictureThatCannotBeWrittenIsReportedWithItsNameAndWhy) {
    StartWith(Clip("a.yuv", 0));
    const std::string folder = m_dir.File("read-only");
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    const std::string inReadOnly = folder + "/picture.png";
    const std::string underAFile = Clip("plain", 0) + "/picture.png";
    for (const std::string& path : {inReadOnly, underAFile}) {
        SCOPED_TRACE(path);
        m_messages.clear();
        SetSavePictureDialogHandlerForTesting([&] { return std::optional<std::string>(path); });
        {
            UnprivilegedScope user; // root would write into the read-only folder
            Frame().OnCommand(ID_FILE_SAVEPICTURE);
        }
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].rfind("Can't save the picture as " + path + ": ", 0), 0u)
            << m_messages[0];
        EXPECT_GT(m_messages[0].size(), ("Can't save the picture as " + path + ": ").size());
        struct stat st;
        EXPECT_NE(::stat(path.c_str(), &st), 0);
    }
    // Nothing on display is lost.
    EXPECT_EQ(Frame().m_nFrameNumber, 1);
}

TEST_F(ComparingViewTest, CopyPicturePutsThePictureOnTheClipboard) {
    StartWith(Clip("a.yuv", 0));
    Frame().OnCommand(ID_EDIT_COPYPICTURE);
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(kW, kH));
    EXPECT_EQ(copied.pixel(3, 2), BitmapPixel(3, 2));
    EXPECT_EQ(copied.pixel(kW - 1, kH - 1), BitmapPixel(kW - 1, kH - 1));
}

} // namespace
