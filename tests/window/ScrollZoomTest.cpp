// The viewer pane's scroll bars, the mouse wheel, zoom and dual scrolling, in a real window.
#include "tests/app/AppTestSupport.h"

#include "platform/Dib.h"
#include "resources/Resource.h"
#include "window/ScrollArithmetic.h"
#include "window/ViewScrollBar.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

namespace {

class ScrollZoomTest : public GuiTest {
protected:
    // Sizes the frame so that the view's client area, bars aside, is `client`: the view's size
    // notification then carries that size less the bars already shown.
    void ResizeClientTo(QSize client) {
        AllowNarrowWindow();
        const QSize now = View().contentsRect().size();
        Frame().resize(Frame().size() + (client - now));
        ASSERT_EQ(View().contentsRect().size(), client);
    }

    // The view as painted, from its outer corner.
    QImage Shot() const { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The colour of bitmap pixel (x, y), counted from the picture's top-left corner.
    QRgb BitmapPixel(int x, int y) const {
        const CVidSeq& seq = Doc().m_seq;
        const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
        const uint8_t* p = seq.m_pDisplayBits.get() + (seq.m_bih.biHeight - 1 - y) * pitch + 3 * x;
        return qRgb(p[2], p[1], p[0]);
    }

    QScrollBar* HBar() const { return View().ScrollBarWidget(SB_HORZ); }
    QScrollBar* VBar() const { return View().ScrollBarWidget(SB_VERT); }

    void Wheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // The view's window size for a displayed picture of `picture`, with `extraWidth` across: the
    // client area inside the view's border keeps 10 pixels more than the picture either way; a
    // picture narrower than the bars need leaves background to its right.
    QSize FittedView(QSize picture, int extraWidth = 10) const {
        const int border = 2 * View().frameWidth();
        return AtLeastBarsWide(
            {picture.width() + std::max(extraWidth, 10 + border), picture.height() + 10 + border});
    }

    bool IsChecked(UINT nID) const { return Frame().GetCommandAction(nID)->isChecked(); }
    bool IsEnabled(UINT nID) const { return Frame().GetCommandAction(nID)->isEnabled(); }
};

TEST_F(ScrollZoomTest, BarsAppearWhereThePictureDoesNotFitAndGoWhenItDoes) {
    ASSERT_TRUE(Start());
    const CVidSeq& seq = Doc().m_seq;
    EXPECT_FALSE(seq.m_bHScroll);
    EXPECT_FALSE(seq.m_bVScroll);

    ResizeClientTo({300, 200});
    EXPECT_TRUE(seq.m_bHScroll);
    EXPECT_TRUE(seq.m_bVScroll);
    EXPECT_TRUE(HBar()->isVisible());
    EXPECT_TRUE(VBar()->isVisible());
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 352);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).page, 298);
    EXPECT_EQ(View().GetScrollLimit(SB_HORZ), 55);
    EXPECT_EQ(View().GetScrollRange(SB_VERT).maximum, 288);
    EXPECT_EQ(View().GetScrollRange(SB_VERT).page, 196);
    EXPECT_EQ(View().GetScrollLimit(SB_VERT), 93);
    // The Qt bars hold the same model: positions up to the largest one, a page per page step.
    EXPECT_EQ(HBar()->maximum(), 55);
    EXPECT_EQ(HBar()->pageStep(), 298);
    EXPECT_EQ(VBar()->maximum(), 93);
    // The bars take their room from the client area, beside the viewport.
    const QRect viewport = View().viewport()->geometry();
    EXPECT_EQ(viewport.width(), 300 - VBar()->width());
    EXPECT_EQ(viewport.height(), 200 - HBar()->height());
    EXPECT_EQ(HBar()->geometry().top(), viewport.bottom() + 1);
    EXPECT_EQ(VBar()->geometry().left(), viewport.right() + 1);

    View().OnHScroll(SB_RIGHT, 0);
    View().OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(View().m_nScrollX, 55);
    EXPECT_EQ(View().m_nScrollY, 93);

    ResizeClientTo({400, 320});
    EXPECT_FALSE(seq.m_bHScroll);
    EXPECT_FALSE(seq.m_bVScroll);
    EXPECT_FALSE(HBar()->isVisible());
    EXPECT_FALSE(VBar()->isVisible());
    EXPECT_EQ(View().viewport()->size(), QSize(400, 320));
    EXPECT_EQ(View().m_nScrollX, 0);
    EXPECT_EQ(View().m_nScrollY, 0);

    // Shown again, a bar starts at position 0.
    ResizeClientTo({300, 320});
    EXPECT_TRUE(seq.m_bHScroll);
    EXPECT_FALSE(seq.m_bVScroll);
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 0);
}

TEST_F(ScrollZoomTest, PictureFollowsTheBarAtOnce) {
    ASSERT_TRUE(Start());
    ResizeClientTo({300, 200});

    // A click on the bar's right arrow moves one pixel.
    QTest::mouseClick(HBar(), Qt::LeftButton, {},
                      QPoint(HBar()->width() - 3, HBar()->height() / 2));
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 1);
    EXPECT_EQ(View().m_nScrollX, 1);
    EXPECT_EQ(Shot().pixel(5, 5), BitmapPixel(1, 0));

    // Dragging the thumb: the picture follows before the thumb is released.
    HBar()->setSliderDown(true);
    HBar()->setSliderPosition(30);
    EXPECT_EQ(View().m_nScrollX, 30);
    EXPECT_EQ(Shot().pixel(5, 5), BitmapPixel(30, 0));
    HBar()->setSliderDown(false);
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 30);
    EXPECT_EQ(HBar()->value(), 30);

    // A page down from the top goes no further than the largest position.
    VBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(View().GetScrollPos(SB_VERT), 93);
    EXPECT_EQ(VBar()->value(), 93);
    EXPECT_EQ(View().m_nScrollY, 93);
    // The bars take their room from what the picture can show.
    const QImage shot = Shot();
    const QSize client = View().viewport()->size();
    for (int y = 0; y < client.height() - 5; y += 7)
        for (int x = 0; x < client.width() - 5; x += 11)
            ASSERT_EQ(shot.pixel(5 + x, 5 + y), BitmapPixel(30 + x, 93 + y)) << x << "," << y;

    // The bar's context menu sets a value directly ("Scroll here"): the picture follows too.
    VBar()->setValue(20);
    EXPECT_EQ(View().m_nScrollY, 20);
    EXPECT_EQ(Shot().pixel(5, 5), BitmapPixel(30, 20));

    VBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(View().m_nScrollY, 0);
    HBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(View().m_nScrollX, 55);
    HBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); // at the end: no move
    EXPECT_EQ(View().m_nScrollX, 55);
    EXPECT_EQ(HBar()->value(), 55);
}

TEST_F(ScrollZoomTest, ZoomedPositionsAreTwicePicturePixels) {
    ASSERT_TRUE(Start());
    Frame().OnCommand(ID_SEQ_ZOOM);
    Doc().m_seq.m_bDualScroll = FALSE;
    ResizeClientTo({600, 400});
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 704);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).page, 590);
    EXPECT_EQ(View().GetScrollRange(SB_VERT).maximum, 576);
    EXPECT_EQ(View().GetScrollRange(SB_VERT).page, 390);

    View().OnHScroll(SB_THUMBTRACK, 41);
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 41);
    EXPECT_EQ(View().m_nScrollX, 20);
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(5, 5), BitmapPixel(20, 0));
    EXPECT_EQ(shot.pixel(6, 6), BitmapPixel(20, 0));
    EXPECT_EQ(shot.pixel(7, 5), BitmapPixel(21, 0));
}

// Both bars shown and each overflowing by less than a bar's thickness: both go at once, and the
// size notification their going causes does not bring them back.
TEST_F(ScrollZoomTest, BothBarsGoTogether) {
    ASSERT_TRUE(Start());
    ResizeClientTo({300, 200});
    View().OnHScroll(SB_RIGHT, 0);
    ASSERT_GT(VBar()->width(), 7);
    ASSERT_GT(HBar()->height(), 8);

    ResizeClientTo({350 + VBar()->width(), 285 + HBar()->height()});
    EXPECT_FALSE(Doc().m_seq.m_bHScroll);
    EXPECT_FALSE(Doc().m_seq.m_bVScroll);
    EXPECT_FALSE(HBar()->isVisible());
    EXPECT_FALSE(VBar()->isVisible());
    EXPECT_EQ(View().m_nScrollX, 0);
    EXPECT_EQ(View().m_nScrollY, 0);
    EXPECT_EQ(View().viewport()->size(), QSize(350 + VBar()->width(), 285 + HBar()->height()));
}

TEST_F(ScrollZoomTest, WheelScrollsAsOnTheDesktop) {
    ASSERT_TRUE(Start());
    ResizeClientTo({300, 200});
    QWidget* viewport = View().viewport();

    Wheel(viewport, {0, -120}); // one notch towards the user: down
    EXPECT_EQ(View().GetScrollPos(SB_VERT), kWheelPixelsPerNotch);
    EXPECT_EQ(View().m_nScrollY, kWheelPixelsPerNotch);
    EXPECT_EQ(Shot().pixel(5, 5), BitmapPixel(0, kWheelPixelsPerNotch));
    Wheel(viewport, {0, 120});
    EXPECT_EQ(View().GetScrollPos(SB_VERT), 0);

    // Half notches add up.
    Wheel(viewport, {0, -60});
    Wheel(viewport, {0, -60});
    EXPECT_EQ(View().GetScrollPos(SB_VERT), kWheelPixelsPerNotch);

    // Shift with the wheel, a sideways wheel, or the wheel over the horizontal bar: across.
    Wheel(viewport, {0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), kWheelPixelsPerNotch);
    EXPECT_EQ(View().GetScrollPos(SB_VERT), kWheelPixelsPerNotch);
    Wheel(viewport, {120, 0});
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 0);
    Wheel(HBar(), {0, -240});
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 55); // no further than the largest position
    EXPECT_EQ(View().m_nScrollX, 55);
    Wheel(VBar(), {0, 240});
    EXPECT_EQ(View().GetScrollPos(SB_VERT), 0);

    // A touchpad moving both ways at once scrolls both ways.
    Wheel(viewport, {60, -60});
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 55 - kWheelPixelsPerNotch / 2);
    EXPECT_EQ(View().GetScrollPos(SB_VERT), kWheelPixelsPerNotch / 2);

    // Without bars the wheel moves nothing.
    ResizeClientTo({400, 320});
    Wheel(viewport, {0, -120});
    EXPECT_EQ(View().m_nScrollY, 0);
}

TEST_F(ScrollZoomTest, ZoomDoublesThePictureAndRefitsTheWindow) {
    ASSERT_TRUE(Start({"176", "144"}));
    const CVidSeq& seq = Doc().m_seq;
    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_TRUE(seq.m_bZoom);
    EXPECT_TRUE(IsChecked(ID_SEQ_ZOOM));
    EXPECT_TRUE(IsEnabled(ID_SEQ_ZOOM));
    // The view's window is the doubled picture plus 15 across.
    EXPECT_EQ(View().size(), FittedView({352, 288}, 15));
    EXPECT_EQ(View().size().width(), 352 + 15);
    EXPECT_FALSE(seq.m_bHScroll);
    EXPECT_FALSE(seq.m_bVScroll);
    EXPECT_EQ(seq.m_hDrawDib->dxDst, 352);
    EXPECT_EQ(seq.m_hDrawDib->dyDst, 288);
    EXPECT_EQ(seq.m_hDrawDib->dxSrc, 176);

    const QImage shot = Shot();
    int wrong = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 352; ++x)
            if (shot.pixel(5 + x, 5 + y) != BitmapPixel(x / 2, y / 2)) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shot.pixel(5 + 352, 100), View().ActiveBorderColour().rgb());

    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_FALSE(seq.m_bZoom);
    EXPECT_FALSE(IsChecked(ID_SEQ_ZOOM));
    EXPECT_EQ(View().size(), FittedView({176, 144}));
    EXPECT_EQ(seq.m_hDrawDib->dxDst, 176);
    EXPECT_EQ(Shot().pixel(5 + 175, 5 + 143), BitmapPixel(175, 143));
}

// What the window shows on the screen, as painted into it so far: room uncovered by a larger
// picture, or left by a smaller one, is filled with the background, not left unpainted or stale.
TEST_F(ScrollZoomTest, RoomAroundANewPictureShowsTheBackground) {
    ASSERT_TRUE(Start({"176", "144"}));
    const QRgb background = View().ActiveBorderColour().rgb();
    const auto onScreen = [&](int x, int y) {
        QCoreApplication::processEvents();
        const QImage screen = Frame().screen()->grabWindow(Frame().winId()).toImage();
        return screen.pixel(View().mapTo(&Frame(), QPoint(x, y))) | 0xFF000000u;
    };
    QCoreApplication::processEvents();

    Frame().OnCommand(ID_SEQ_ZOOM); // the window grows
    EXPECT_EQ(onScreen(5 + 300, 5 + 288 + 2), background);
    EXPECT_EQ(onScreen(5 + 352 + 2, 5 + 200), background);
    EXPECT_EQ(onScreen(5 + 300, 5 + 200), BitmapPixel(150, 100));

    // A window that keeps its size while the picture shrinks.
    Frame().setFixedSize(Frame().size());
    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_EQ(onScreen(5 + 200, 5 + 100), background);
    EXPECT_EQ(onScreen(5 + 100, 5 + 200), background);
    EXPECT_EQ(onScreen(5 + 100, 5 + 100), BitmapPixel(100, 100));
}

// Zoom toggled in a window too small for the doubled picture: the bars hidden by the toggle come
// back at position 0 where the picture does not fit.
TEST_F(ScrollZoomTest, ZoomInASmallWindowShowsBarsAtTheStart) {
    ASSERT_TRUE(Start());
    ResizeClientTo({300, 200});
    View().OnHScroll(SB_RIGHT, 0);
    // A frame that cannot grow as asked keeps its size: the next size notice settles the bars.
    Frame().setMaximumSize(Frame().size());
    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_TRUE(Doc().m_seq.m_bHScroll);
    EXPECT_TRUE(Doc().m_seq.m_bVScroll);
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(View().m_nScrollX, 0);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 704);
}

// A picture larger than the screen: the window grows to the screen and no further, and the view
// reaches the rest of the picture through its bars.
TEST_F(ScrollZoomTest, APictureLargerThanTheScreenGetsBarsNotAWindowOffScreen) {
    ASSERT_TRUE(Start());
    const QSize room = Frame().screen()->availableGeometry().size();
    Frame().OnCommand(ID_SIZE_2560X1600);
    ASSERT_EQ(Doc().m_seq.m_nWidth, 2560);
    EXPECT_LE(Frame().frameGeometry().width(), room.width());
    EXPECT_LE(Frame().frameGeometry().height(), room.height());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Doc().m_seq.m_bHScroll);
    EXPECT_TRUE(Doc().m_seq.m_bVScroll);
    EXPECT_TRUE(HBar()->isVisible());
    EXPECT_TRUE(VBar()->isVisible());
}

TEST_F(ScrollZoomTest, DualScrollChangesTheHorizontalRange) {
    ASSERT_TRUE(Start());
    CVidSeq& seq = Doc().m_seq;
    Frame().UpdateControlBars();
    EXPECT_FALSE(IsEnabled(ID_VIEW_DUALSCROLL)); // no dual pair
    EXPECT_TRUE(IsChecked(ID_VIEW_DUALSCROLL));

    seq.m_bDual = TRUE;
    Doc().ApplyFrameSize();
    EXPECT_EQ(View().size(), FittedView({2 * 352, 288}));
    ResizeClientTo({500, 320});
    EXPECT_TRUE(seq.m_bHScroll);
    EXPECT_FALSE(seq.m_bVScroll); // sH = 27
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 352);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).page, 248);
    EXPECT_EQ(View().GetScrollLimit(SB_HORZ), 105);
    View().OnHScroll(SB_THUMBPOSITION, 40);
    Frame().UpdateControlBars();
    EXPECT_TRUE(IsEnabled(ID_VIEW_DUALSCROLL));

    Frame().OnCommand(ID_VIEW_DUALSCROLL);
    EXPECT_FALSE(seq.m_bDualScroll);
    EXPECT_FALSE(IsChecked(ID_VIEW_DUALSCROLL));
    EXPECT_EQ(View().GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(View().m_nScrollX, 0);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 704);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).page, 496);

    Frame().OnCommand(ID_VIEW_DUALSCROLL);
    EXPECT_TRUE(seq.m_bDualScroll);
    EXPECT_EQ(View().GetScrollRange(SB_HORZ).maximum, 352);

    // With no horizontal bar only the flag changes.
    ResizeClientTo({2 * 352 + 10, 320});
    ASSERT_FALSE(seq.m_bHScroll);
    Frame().OnCommand(ID_VIEW_DUALSCROLL);
    EXPECT_FALSE(seq.m_bDualScroll);
    EXPECT_FALSE(seq.m_bHScroll);
    EXPECT_EQ(View().m_nScrollX, 0);
}

TEST(ScrollCodeOfSliderAction, EveryActionOfTheBar) {
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderSingleStepSub), SB_LINELEFT);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderSingleStepAdd), SB_LINERIGHT);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderPageStepSub), SB_PAGELEFT);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderPageStepAdd), SB_PAGERIGHT);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderMove), SB_THUMBTRACK);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderToMinimum), SB_LEFT);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderToMaximum), SB_RIGHT);
    EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderNoAction), -1);
}

} // namespace
