// The main frame: its sizes, caption and status bar.
#include "tests/app/AppTestSupport.h"

#include "platform/AfxIds.h"
#include "resources/Resource.h"
#include "window/WindowFit.h"

#include <QFontMetrics>
#include <QWindow>

namespace {

using MainFrameTest = GuiTest;

TEST_F(MainFrameTest, CreatedAt370By392) {
    CMainFrame frame;
    ASSERT_TRUE(frame.Create(nullptr));
    EXPECT_EQ(frame.frameGeometry().size(), QSize(370, 392));
}

TEST_F(MainFrameTest, WindowFittedByTheNewDocumentFormula) {
    // The measures the new-document step takes: a frame as it stands after creation.
    CMainFrame probe;
    ASSERT_TRUE(probe.Create(nullptr));
    const FrameMeasures created = probe.GetFrameMeasures();
    EXPECT_GT(created.menuBarHeight, 0);
    EXPECT_GT(created.toolBarHeight, 0);
    EXPECT_GT(created.statusBarHeight, 0);
    // The view spans the window from side to side, inside the decorations.
    EXPECT_EQ(created.frame.Width() - created.viewWindow.Width(),
              created.frame.Width() - created.frameClient.Width());
    EXPECT_EQ(created.viewWindow.Width() - created.viewClient.Width(),
              2 * probe.GetOstrandView()->frameWidth());

    for (const auto& size : {std::pair{352, 288}, std::pair{176, 144}, std::pair{704, 576}}) {
        SCOPED_TRACE(size.first);
        const std::string w = std::to_string(size.first), h = std::to_string(size.second);
        ASSERT_TRUE(Start({w.c_str(), h.c_str()}));
        const CSize expected = NewDocumentFitSize(created, size.first, size.second, FALSE);
        EXPECT_EQ(Frame().frameGeometry().size(), QSize(expected.cx, expected.cy));
        // Whatever the window system's decorations, the shown view has room for the picture and
        // its margins, with no scroll bar.
        EXPECT_GE(View().viewport()->width(), size.first + 10);
        EXPECT_GE(View().viewport()->height(), size.second + 10);
        EXPECT_FALSE(Doc().m_seq.m_bHScroll);
        EXPECT_FALSE(Doc().m_seq.m_bVScroll);
    }
}

TEST_F(MainFrameTest, CaptionIsTheCaptionTextAlone) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().windowTitle(), "ostrand");
    ASSERT_NE(Frame().windowHandle(), nullptr);
    EXPECT_EQ(Frame().windowHandle()->title(), "ostrand");
    // Shown character for character, whatever the text holds.
    Frame().m_strCaption = "a[*].yuv  /  b.yuv";
    Frame().OnUpdateFrameTitle(FALSE);
    EXPECT_EQ(Frame().windowHandle()->title(), "a[*].yuv  /  b.yuv");
}

TEST_F(MainFrameTest, StatusPanesAfterStartUp) {
    ASSERT_TRUE(Start());
    const CStatusBar& bar = Frame().m_wndStatusBar;
    // The described five come first; panes added beside them follow.
    ASSERT_GE(bar.GetCount(), 6);
    const std::vector<UINT> ids{ID_INDICATOR_FRAMELABEL, ID_INDICATOR_FRAME, ID_INDICATOR_FPSLABEL,
                                ID_INDICATOR_FPS, ID_SEPARATOR};
    const std::vector<std::string> texts{"Frame:", "0001", "fps:", "000.00", "Ready"};
    const std::vector<UINT> styles{SBPS_NOBORDERS, SBPS_NORMAL, SBPS_NOBORDERS, SBPS_NORMAL,
                                   SBPS_NOBORDERS};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.GetItemID(i), ids[size_t(i)]);
        EXPECT_EQ(bar.GetPaneText(i), texts[size_t(i)]);
        EXPECT_EQ(bar.GetPaneStyle(i), styles[size_t(i)]);
    }
    // Panes 0 to 3 are as wide as their initial texts; the values then replace the templates.
    const char* templates[] = {"Frame:", "9999", "fps:", "00000.00"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(templates[i]);
        const QWidget* pane = bar.GetPaneWidget(i);
        const int extent = pane->fontMetrics().horizontalAdvance(templates[i]);
        const int inside = pane->width() - 2 * static_cast<const QFrame*>(pane)->frameWidth();
        EXPECT_GE(inside, extent);
        EXPECT_LE(inside, extent + 4);
    }
    // Left to right, in index order.
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(bar.GetPaneWidget(i)->x(), bar.GetPaneWidget(i - 1)->x());
    // After the five: the length and format pane, sunken, with no sequence only the format.
    EXPECT_EQ(bar.GetItemID(5), ID_INDICATOR_LENGTH);
    EXPECT_EQ(bar.GetPaneText(5), "352x288 yuv420p 30 fps");
    EXPECT_EQ(bar.GetPaneStyle(5), SBPS_NORMAL);
    EXPECT_GT(bar.GetPaneWidget(5)->x(), bar.GetPaneWidget(4)->x());
}

// Inside width of pane `index`, and the extent of its text, in the font the bar draws with.
std::pair<int, int> PaneRoom(const CStatusBar& bar, int index) {
    const QWidget* pane = bar.GetPaneWidget(index);
    const int inside = pane->width() - 2 * static_cast<const QFrame*>(pane)->frameWidth();
    const int extent =
        pane->fontMetrics().horizontalAdvance(QString::fromStdString(bar.GetPaneText(index)));
    return {inside, extent};
}

// The frame pane was as wide as "9999", so frame 12345 showed as "1234": it grows to hold every
// digit, and shrinks back to four once the number fits.
TEST_F(MainFrameTest, FramePaneHoldsEveryDigitOfTheNumber) {
    ASSERT_TRUE(Start());
    const CStatusBar& bar = Frame().m_wndStatusBar;
    const QWidget* pane = bar.GetPaneWidget(1);
    const int fourDigits = pane->width();
    for (const int frame : {7, 9999, 10000, 12345, 999999, 2147483647, 12, 12345}) {
        SCOPED_TRACE(frame);
        Frame().m_nFrameNumber = frame;
        Frame().UpdateControlBars();
        const auto [inside, extent] = PaneRoom(bar, 1);
        EXPECT_GE(inside, extent);
        if (frame <= 9999) {
            EXPECT_EQ(pane->width(), fourDigits);
        }
        // The panes after it move along rather than overlap it.
        for (int i = 2; i < bar.GetCount(); ++i)
            EXPECT_GE(bar.GetPaneWidget(i)->x(),
                      bar.GetPaneWidget(i - 1)->x() + bar.GetPaneWidget(i - 1)->width());
    }
}

TEST_F(MainFrameTest, FrameNumberAndRateFormats) {
    ASSERT_TRUE(Start());
    struct Case {
        int frame;
        double fps;
        const char *frameText, *fpsText;
    };
    const Case cases[] = {{7, 0.0, "0007", "000.00"},
                          {10000, 29.97, "10000", "029.97"},
                          {1, 1234.5, "0001", "1234.50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameText);
        Frame().m_nFrameNumber = c.frame;
        Frame().m_dMeasuredFps = c.fps;
        Frame().UpdateControlBars();
        EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(1), c.frameText);
        EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(3), c.fpsText);
    }
}

// The slider sits in the buttons' row and is no taller than a button: the toolbar keeps the
// height every window fit counts with.
TEST_F(MainFrameTest, ThePositionSliderLeavesTheToolbarsHeight) {
    ASSERT_TRUE(Start());
    CToolBar& bar = Frame().m_wndToolBar;
    QAction* slider = bar.GetButtons().back().action;
    ASSERT_EQ(bar.GetButtons().back().nID, ID_SEQ_POSITION);
    const int withSlider = bar.sizeHint().height();
    const int height = bar.height();
    slider->setVisible(false);
    EXPECT_EQ(bar.sizeHint().height(), withSlider);
    slider->setVisible(true);
    EXPECT_EQ(bar.height(), height);
    EXPECT_LE(bar.GetButtonWidget(ID_SEQ_POSITION)->height(),
              bar.GetButtonWidget(ID_SEQ_PLAY)->height());
}

TEST_F(MainFrameTest, ControlBarsAreFoundByTheirIds) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().GetControlBar(AFX_IDW_TOOLBAR), &Frame().m_wndToolBar);
    EXPECT_EQ(Frame().GetControlBar(AFX_IDW_STATUS_BAR), &Frame().m_wndStatusBar);
    EXPECT_EQ(Frame().GetControlBar(1), nullptr);
    EXPECT_TRUE(Frame().acceptDrops());
}

} // namespace
