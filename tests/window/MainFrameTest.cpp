// The main frame: its sizes, caption and status bar.
#include "tests/app/AppTestSupport.h"

#include "platform/AfxIds.h"
#include "resources/Resource.h"
#include "window/WindowFit.h"

#include "platform/Dib.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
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

namespace {

using WindowWidthTest = GuiTest;

QMenu* MenuHolding(const CMainFrame& frame, const QAction* action) {
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
        if (menu->actions().contains(const_cast<QAction*>(action))) return menu;
    return nullptr;
}

// At the smallest preset the picture is narrower than the bars: the window keeps every menu
// title and toolbar button in sight, the picture stays at the margin and the room beside it is
// background. The user cannot make the window narrower either.
TEST_F(WindowWidthTest, EveryMenuAndButtonStaysInSightAt176By144) {
    ASSERT_TRUE(Start({"176", "144"}));
    QMenuBar* bar = Frame().menuBar();
    const CToolBar& tools = Frame().m_wndToolBar;
    EXPECT_GE(Frame().width(), bar->sizeHint().width());
    EXPECT_GE(Frame().width(), tools.sizeHint().width());
    EXPECT_GT(Frame().width(), 176 + 10) << "the bars need more than the picture";
    const auto expectAllInSight = [&] {
        for (QAction* menu : bar->actions()) {
            const QRect place = bar->actionGeometry(menu);
            EXPECT_FALSE(place.isEmpty()) << menu->text().toStdString();
            EXPECT_LE(place.right(), bar->width() - 1) << menu->text().toStdString();
        }
        for (const CommandRow& row : GetCommandTable()) {
            if (row.kind != RowKind::Command || row.toolbarSlot == 0) continue;
            const QWidget* button = tools.GetButtonWidget(row.nID);
            ASSERT_NE(button, nullptr) << row.text;
            EXPECT_TRUE(button->isVisible()) << row.text;
            EXPECT_LE(button->geometry().right(), tools.width() - 1) << row.text;
        }
        // Neither bar folds anything behind its extension button.
        for (const QWidget* extension : Frame().findChildren<QToolButton*>()) {
            if (extension->objectName().endsWith("_ext_button")) {
                EXPECT_FALSE(extension->isVisible()) << extension->objectName().toStdString();
            }
        }
    };
    expectAllInSight();

    const QImage shot = View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const CVidSeq& seq = Doc().m_seq;
    const uint8_t* topRow =
        seq.m_pDisplayBits.get() + (seq.m_bih.biHeight - 1) * DibRowPitch(seq.m_bih.biWidth);
    for (int x : {0, 100, 175})
        EXPECT_EQ(shot.pixel(5 + x, 5), qRgb(topRow[3 * x + 2], topRow[3 * x + 1], topRow[3 * x]));
    const QRgb background = View().ActiveBorderColour().rgb();
    for (int x = 5 + 176; x < View().viewport()->width(); x += 7)
        EXPECT_EQ(shot.pixel(x, 50), background) << x;

    Frame().resize(100, Frame().height());
    QCoreApplication::processEvents();
    EXPECT_GE(Frame().width(), tools.sizeHint().width());
    expectAllInSight();
}

// Once checked and unchecked again an item shows nothing beside its text, exactly as an item
// that never carried a check mark; checked, it shows its mark.
TEST_F(WindowWidthTest, AnUncheckedItemShowsNoEmptyBox) {
    ASSERT_TRUE(Start({"352", "288"}));
    QAction* zoom = Frame().GetCommandAction(ID_SEQ_ZOOM);
    QAction* plain = Frame().GetCommandAction(ID_SEQ_FRAMERATE); // never checkable
    QMenu* menu = MenuHolding(Frame(), zoom);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(MenuHolding(Frame(), plain), menu);
    const auto checkColumn = [&](QAction* action) {
        Frame().UpdateMenu(menu);
        menu->popup(Frame().mapToGlobal(QPoint(0, 0)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QImage shot = menu->grab().toImage();
        const QRect item = menu->actionGeometry(action);
        menu->hide();
        // The column left of the text, where a check mark or a box is drawn.
        return shot.copy(item.left(), item.top(), item.height(), item.height());
    };
    Frame().OnCommand(ID_SEQ_ZOOM);
    ASSERT_TRUE(zoom->isChecked());
    EXPECT_NE(checkColumn(zoom), checkColumn(plain)) << "a checked item shows its mark";
    Frame().OnCommand(ID_SEQ_ZOOM);
    EXPECT_FALSE(zoom->isCheckable());
    EXPECT_EQ(checkColumn(zoom), checkColumn(plain));
}

// Pointing at a disabled item shows its own prompt, not the one of the item pointed at before.
TEST_F(WindowWidthTest, PointingAtADisabledItemShowsItsOwnPrompt) {
    ASSERT_TRUE(Start());
    QAction* open = Frame().GetCommandAction(ID_FILE_OPEN);
    QAction* dual = Frame().GetCommandAction(ID_FILE_DUALOPEN);
    QMenu* file = MenuHolding(Frame(), open);
    ASSERT_NE(file, nullptr);
    Frame().UpdateMenu(file);
    ASSERT_FALSE(dual->isEnabled()); // no file open
    file->popup(Frame().mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    const auto pointAt = [&](QAction* action) {
        const QPoint at = file->actionGeometry(action).center();
        QMouseEvent move(QEvent::MouseMove, at, file->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(file, &move);
    };
    pointAt(open);
    EXPECT_EQ(Frame().GetMessageText(), "Open a video file");
    pointAt(dual);
    EXPECT_EQ(Frame().GetMessageText(), "Open another video file for dual viewing");
    file->hide();
}

} // namespace
