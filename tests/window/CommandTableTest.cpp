// The menu, keys, toolbar and prompts, as built from the command table.
#include "tests/app/AppTestSupport.h"

#include "platform/AfxIds.h"
#include "platform/CSingleDocTemplate.h"
#include "resources/Resource.h"
#include "window/CommandTable.h"
#include "window/PositionSlider.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

using CommandTableTest = GuiTest;

// Checks the menu, shortcuts, toolbar, tooltips, prompts and check marks of the frame, some
// against the command table itself and some against lists written out by hand. The first test
// reads only the table; the others call Start() and then look at the live widgets of Frame().
// Enabled states, check marks and recent-file entries are read after UpdateMenu or
// UpdateControlBars, so a test that changes something refreshes before it looks again. Fixed lists
// catch a slip in the table, while loops over the table catch a slip in what is built from it.
struct Expected {
    UINT nID;
    const char* text;
    // Null means that the row must have no key at all, not that the key goes unchecked.
    const char* key;
};

// The menu as the user sees it, written out once more so that a slip in the table shows.
const Expected kMenu[] = {
    {ID_FILE_OPEN, "&Open...\tCtrl+O", "Ctrl+O"},
    {ID_FILE_DUALOPEN, "&Dual Open", nullptr},
    {ID_FILE_MRU_FILE1, "Recent File", nullptr},
    {ID_APP_EXIT, "E&xit", "Q"},
    {ID_VIEW_TOOLBAR, "&Toolbar", nullptr},
    {ID_VIEW_STATUS_BAR, "&Status Bar", nullptr},
    {ID_VIEW_DUALSCROLL, "&Dual Scroll", nullptr},
    {ID_VIEW_UV, "View &U/V", nullptr},
    {ID_VIEW_Y, "View &Y", nullptr},
    {ID_VIEW_DELTA, "D&elta mode", nullptr},
    {ID_SEQ_PLAY, "&Play", "Space"},
    {ID_SEQ_STOP, "&Stop", "."},
    {ID_SEQ_REWIND, "&Rewind", "Home"},
    {ID_SEQ_STEPFWD, "Step &forward", "Right"},
    {ID_SEQ_STEPBACK, "Step &backward", "Left"},
    {ID_SEQ_END, "End", "End"},
    {ID_SEQ_GOTO, "&Goto...", "G"},
    {ID_SEQ_FRAMERATE, "Fr&ame Rate...", nullptr},
    {ID_SEQ_DELTASCALE, "D&elta scale...", nullptr},
    {ID_SEQ_LOOP, "Loop", nullptr},
    {ID_SEQ_ZOOM, "&Zoom", "Z"},
    {ID_SEQ_ENABLE444, "Enable 4:4:4", nullptr},
    {ID_SIZE_QCIF, "176x144 (&QCIF )", nullptr},
    {ID_SIZE_CIF, "352x288 (&CIF)", nullptr},
    {ID_SIZE_SIF, "352x240 (SIF)", nullptr},
    {ID_SIZE_4CIF, "704x576 (4CIF)", nullptr},
    {ID_SIZE_1280X720, "1280x720", nullptr},
    {ID_SIZE_1920X1080, "1920x1080", nullptr},
    {ID_SIZE_2560X1600, "2560x1600", nullptr},
    {ID_SIZE_CUSTOM, "Custom...", nullptr},
    {ID_APP_ABOUT, "&About ostrand...", nullptr},
};

// The described items, in order; the items added beside them are left out.
TEST(CommandTable, HoldsTheMenuItemsAndKeys) {
    std::vector<const CommandRow*> items;
    for (const CommandRow& row : GetCommandTable())
        if (row.kind != RowKind::Separator && !IsAddedCommand(row.nID)) items.push_back(&row);
    // This must stop the test on a mismatch: the loop below indexes kMenu with the positions of
    // items, so a longer list would read past its end.
    ASSERT_EQ(items.size(), std::size(kMenu));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(kMenu[i].text);
        EXPECT_EQ(items[i]->nID, kMenu[i].nID);
        EXPECT_STREQ(items[i]->text, kMenu[i].text);
        if (kMenu[i].key) {
            EXPECT_STREQ(items[i]->key.text, kMenu[i].key);
        } else {
            EXPECT_EQ(items[i]->key.kind, KeyKind::None);
        }
    }
    // The text comparison above cannot tell a character from a named key, so the kind is checked
    // here for ".".
    EXPECT_EQ(FindCommand(ID_SEQ_STOP)->key.kind, KeyKind::Character);
    // Ten consecutive recent-file IDs share one row: the last of them, first + 9, must give the
    // same address as the first.
    EXPECT_EQ(FindCommand(ID_FILE_MRU_FILE1 + 9), FindCommand(ID_FILE_MRU_FILE1));
}

// Walks the built menu bar: "menu/submenu/text" for items, "menu/-" for separators.
std::vector<std::string> BuiltMenu(const QMenuBar& bar) {
    std::vector<std::string> out;
    // A std::function rather than auto, because the lambda calls itself by name for submenus.
    // Entries come out depth first in display order; a submenu adds no entry of its own, so an
    // empty one would leave no trace.
    std::function<void(const QMenu*, const std::string&)> walk = [&](const QMenu* menu,
                                                                     const std::string& path) {
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                out.push_back(path + "/-");
            else if (action->menu())
                walk(action->menu(), path + "/" + action->text().toStdString());
            else
                out.push_back(path + "/" + action->text().toStdString());
        }
    };
    // Each top-level action must own a menu, as walk dereferences the pointer it is given without
    // a check.
    for (const QAction* action : bar.actions())
        walk(action->menu(), action->text().toStdString());
    return out;
}

// Both lists keep their order, so a misplaced item or separator fails here as well as a missing
// one.
TEST_F(CommandTableTest, MenuIsBuiltFromTheTable) {
    ASSERT_TRUE(Start());
    std::vector<std::string> expected;
    for (const CommandRow& row : GetCommandTable()) {
        std::string path = row.menu;
        if (row.submenu) path += std::string("/") + row.submenu;
        // A separator is written as "-", matching what BuiltMenu records, and its text is not
        // touched.
        expected.push_back(path + "/" + (row.kind == RowKind::Separator ? "-" : row.text));
    }
    // Each item's own text, without the key shown beside it.
    const auto withoutKeys = [](std::vector<std::string> items) {
        // Without a tab, find gives npos and substr keeps the whole string, so items with no key
        // pass through unchanged.
        for (std::string& item : items)
            item = item.substr(0, item.find('\t'));
        return items;
    };
    // The expected side is stripped too, because the table's own text for Open already contains a
    // tab and its key.
    EXPECT_EQ(withoutKeys(BuiltMenu(*Frame().menuBar())), withoutKeys(expected));
    EXPECT_FALSE(Frame().menuBar()->isNativeMenuBar());
}

TEST_F(CommandTableTest, EveryItemShowsItsKeyBesideItsText) {
    ASSERT_TRUE(Start());
    for (const CommandRow& row : GetCommandTable()) {
        if (row.kind != RowKind::Command) continue;
        SCOPED_TRACE(row.text);
        const QAction* action = Frame().GetCommandAction(row.nID);
        const std::string text = action->text().toStdString();
        // For "&Open...\tCtrl+O" the tab is at 8, so both texts are cut to "&Open..." below. With
        // no tab this is npos and both are compared whole.
        const size_t tab = text.find('\t');
        // The text stays the table's; the key follows a tab, which the menu shows in a column
        // of its own.
        EXPECT_EQ(text.substr(0, tab), std::string(row.text).substr(0, tab));
        if (row.key.kind == KeyKind::None) {
            EXPECT_EQ(tab, std::string::npos);
        } else {
            // This has to stop the test: with npos, tab + 1 wraps to 0 and the whole text would be
            // compared with the key.
            ASSERT_NE(tab, std::string::npos);
            EXPECT_EQ(text.substr(tab + 1), row.key.text);
        }
        // The keys themselves live in the frame's shortcuts alone: no key is bound twice.
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    // Spelled out by hand, these cover a named key, a character, a text that already held its key
    // and must not show it twice, and an item without one.
    EXPECT_EQ(Frame().GetCommandAction(ID_SEQ_PLAY)->text().toStdString(), "&Play\tSpace");
    EXPECT_EQ(Frame().GetCommandAction(ID_SEQ_STOP)->text().toStdString(), "&Stop\t.");
    EXPECT_EQ(Frame().GetCommandAction(ID_FILE_OPEN)->text().toStdString(), "&Open...\tCtrl+O");
    EXPECT_EQ(Frame().GetCommandAction(ID_SEQ_LOOP)->text().toStdString(), "Loop");
}

TEST_F(CommandTableTest, KeysAreTheAcceleratorTable) {
    ASSERT_TRUE(Start());
    // A multiset, so that a key bound by two shortcuts counts twice and fails the comparison; a
    // plain set would hide it.
    std::multiset<QString> keys;
    for (const QShortcut* shortcut : Frame().findChildren<QShortcut*>())
        keys.insert(shortcut->key().toString(QKeySequence::PortableText));
    // The described eight; Home and End beside them for Rewind and End.
    std::multiset<QString> expected{"Q",     "Ctrl+O", "G", "Space", "Left",
                                    "Right", ".",      "Z", "Home",  "End"};
    // The keys of the commands added beside the described ones.
    for (const CommandRow& row : GetCommandTable()) {
        if (row.kind != RowKind::Command || !IsAddedCommand(row.nID)) continue;
        // A command may have a second key, and either pointer may be null. Passing the text
        // through QKeySequence gives it the same portable spelling as the shortcuts collected
        // above.
        for (const char* key : {row.key.text, row.key.alternative})
            if (key) expected.insert(QKeySequence(QString::fromUtf8(key)).toString());
    }
    EXPECT_EQ(keys, expected);
}

TEST_F(CommandTableTest, QuitKeyExitsOnlyWithoutModifiers) {
    ASSERT_TRUE(Start());
    Frame().activateWindow();
    // Shortcuts fire only in the active window, so the key clicks must wait until the frame has
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // Shift+Q has to come first: once plain Q has closed the document, nothing would be left to
    // show that Shift+Q does not.
    QTest::keyClick(&Frame(), Qt::Key_Q, Qt::ShiftModifier);
    EXPECT_FALSE(App().GetDocTemplate()->IsDocumentClosed());
    QTest::keyClick(&Frame(), Qt::Key_Q);
    EXPECT_TRUE(App().GetDocTemplate()->IsDocumentClosed());
}

TEST_F(CommandTableTest, ToolbarSlotsWithSeparators) {
    ASSERT_TRUE(Start());
    // A 0 marks a separator, in the same form as the loop below records a button without an
    // action.
    const std::vector<UINT> expected{ID_SEQ_PLAY,
                                     ID_SEQ_STOP,
                                     ID_SEQ_REWIND,
                                     ID_SEQ_STEPBACK,
                                     ID_SEQ_STEPFWD,
                                     ID_SEQ_END,
                                     ID_SEQ_FRAMERATE,
                                     0,
                                     ID_SEQ_ZOOM,
                                     ID_VIEW_Y,
                                     ID_VIEW_UV,
                                     ID_SEQ_ENABLE444,
                                     0,
                                     ID_VIEW_DUALSCROLL,
                                     ID_VIEW_DELTA,
                                     ID_SEQ_DELTASCALE,
                                     ID_SEQ_POSITION};
    std::vector<UINT> order;
    for (const CToolBar::Button& button : Frame().m_wndToolBar.GetButtons())
        order.push_back(button.action ? button.nID : 0);
    EXPECT_EQ(order, expected);

    // The sixteen slots, then the position slider.
    const QList<QAction*> actions = Frame().m_wndToolBar.actions();
    // Stops the test on a wrong count, since the checks below index up to 16. The separators at 7
    // and 12 are the zeros of the expected list.
    ASSERT_EQ(actions.size(), 17);
    EXPECT_TRUE(actions[7]->isSeparator());
    EXPECT_TRUE(actions[12]->isSeparator());
    EXPECT_EQ(Frame().m_wndToolBar.widgetForAction(actions[16]),
              static_cast<QWidget*>(Frame().GetPositionSlider()));
    for (const CToolBar::Button& button : Frame().m_wndToolBar.GetButtons()) {
        // Separators have no action to ask, and the slider is a widget with no icon to check.
        if (!button.action || button.nID == ID_SEQ_POSITION) continue;
        SCOPED_TRACE(button.nID);
        // An action without an icon gives an empty image, and a smaller icon is not scaled up, so
        // comparing the size catches both.
        const QImage image = button.action->icon().pixmap(QSize(16, 15)).toImage();
        EXPECT_EQ(image.size(), QSize(16, 15));
        // The same action serves the menu and the toolbar, so its icon must be kept out of the
        // menu explicitly.
        EXPECT_FALSE(button.action->isIconVisibleInMenu());
    }
    EXPECT_EQ(Frame().m_wndToolBar.iconSize(), QSize(16, 15));
    // The toolbar fits the window fitted for the default picture.
    EXPECT_LE(Frame().m_wndToolBar.sizeHint().width(), Frame().width());
}

TEST_F(CommandTableTest, TooltipsFromTheStringTable) {
    ASSERT_TRUE(Start());
    // These strings are shorter than or different from the menu texts, so a tooltip derived from
    // the item's text would fail.
    EXPECT_EQ(Frame().GetCommandAction(ID_SEQ_STEPFWD)->toolTip(), "Step fwd");
    EXPECT_EQ(Frame().GetCommandAction(ID_SEQ_STEPBACK)->toolTip(), "Step bkwd");
    EXPECT_EQ(Frame().GetCommandAction(ID_SEQ_FRAMERATE)->toolTip(), "Frame Rate");
    // Delta mode has a prompt but no tooltip: its button swallows the tooltip request.
    QWidget* delta = Frame().m_wndToolBar.GetButtonWidget(ID_VIEW_DELTA);
    ASSERT_NE(delta, nullptr);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), delta->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns the receiver's answer; true means the request was consumed.
    EXPECT_TRUE(QApplication::sendEvent(delta, &help));
}

TEST_F(CommandTableTest, CommandsWithoutHandlersAreDisabled) {
    ASSERT_TRUE(Start());
    // findChildren searches recursively, so submenus are refreshed along with the top-level menus.
    for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
        Frame().UpdateMenu(menu);
    Frame().UpdateControlBars();
    // Rows with both a handler and an update handler are left unchecked, because their state
    // depends on what the program is doing.
    for (const CommandRow& row : GetCommandTable()) {
        if (row.kind != RowKind::Command) continue;
        const QAction* action = Frame().GetCommandAction(row.nID);
        // Without a handler an item is disabled; with one and no update handler, enabled.
        if (!row.handler) {
            EXPECT_FALSE(action->isEnabled()) << row.text;
        } else if (!row.update) {
            EXPECT_TRUE(action->isEnabled()) << row.text;
        }
    }
    for (UINT nID : {ID_FILE_OPEN, ID_APP_EXIT, ID_APP_ABOUT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
        EXPECT_TRUE(Frame().GetCommandAction(nID)->isEnabled()) << nID;
}

TEST_F(CommandTableTest, RecentFileEntriesReplaceThePlaceHolder) {
    ASSERT_TRUE(Start());
    QMenu* file = Frame().menuBar()->actions()[0]->menu();
    Frame().UpdateMenu(file);
    // Commands added beside the described ones are collected so that texts() can leave them out
    // and the lists below stay fixed.
    std::set<const QAction*> added;
    for (const CommandRow& row : GetCommandTable())
        if (IsAddedCommand(row.nID)) added.insert(Frame().GetCommandAction(row.nID));
    // Reads the menu anew at each call, so the same lambda serves before and after the recent
    // files are added.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const QAction* a : file->actions())
            if (a->isVisible() && !a->isSeparator() && !added.count(a))
                out.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (disabled)"));
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"&Open...\tCtrl+O", "&Dual Open (disabled)",
                                                 "Recent File (disabled)", "E&xit\tQ"}));
    // The latest addition is listed first: two.yuv goes in before one.yuv and so ends up as entry
    // 2.
    App().AddToRecentFileList("/v/two.yuv");
    App().AddToRecentFileList("/v/one.yuv");
    Frame().UpdateMenu(file);
    EXPECT_EQ(texts(), (std::vector<std::string>{"&Open...\tCtrl+O", "&Dual Open (disabled)",
                                                 "&1 /v/one.yuv", "&2 /v/two.yuv", "E&xit\tQ"}));
}

TEST_F(CommandTableTest, PromptsWhileAnItemOrButtonIsPointedAt) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().GetMessageText(), "Ready");

    QWidget* play = Frame().m_wndToolBar.GetButtonWidget(ID_SEQ_PLAY);
    QEvent enter(QEvent::Enter);
    // The events are sent straight to the button, so the test does not depend on where the real
    // pointer is.
    QApplication::sendEvent(play, &enter);
    EXPECT_EQ(Frame().GetMessageText(), "Play the sequence");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(play, &leave);
    EXPECT_EQ(Frame().GetMessageText(), "Ready");

    QMenu* view = Frame().menuBar()->actions()[1]->menu();
    // Emitting the signal stands in for pointing at the item, without opening the menu.
    emit view->hovered(Frame().GetCommandAction(ID_VIEW_Y));
    EXPECT_EQ(Frame().GetMessageText(), "View luminance");
    emit view->hovered(Frame().GetCommandAction(ID_VIEW_DUALSCROLL));
    EXPECT_EQ(Frame().GetMessageText(), "Dual scroll mode toggle");
    QMenu* seq = Frame().menuBar()->actions()[2]->menu();
    emit seq->hovered(Frame().GetCommandAction(ID_SEQ_GOTO)); // an item with no prompt
    // An item without a prompt must clear the text; otherwise the previous item's prompt would
    // seem to belong to it.
    EXPECT_EQ(Frame().GetMessageText(), "");
    emit seq->aboutToHide();
    // Runs queued events before the text is read, so that a prompt restored with a delay counts as
    // well.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().GetMessageText(), "Ready");
}

TEST_F(CommandTableTest, ViewToolbarAndStatusBarToggleWithCheckMarks) {
    ASSERT_TRUE(Start());
    QMenu* view = Frame().menuBar()->actions()[1]->menu();
    QAction* toolbar = Frame().GetCommandAction(ID_VIEW_TOOLBAR);
    QAction* status = Frame().GetCommandAction(ID_VIEW_STATUS_BAR);
    Frame().UpdateMenu(view);
    EXPECT_TRUE(toolbar->isChecked());
    EXPECT_TRUE(status->isChecked());

    // Triggering a checkable action also flips its own mark, so the menu is refreshed before each
    // check to show the mark that goes with the bar's real state.
    toolbar->trigger();
    Frame().UpdateMenu(view);
    // isHidden tells whether the bar itself was hidden, whatever the visibility of the window
    // around it.
    EXPECT_TRUE(Frame().m_wndToolBar.isHidden());
    EXPECT_FALSE(toolbar->isChecked());
    status->trigger();
    Frame().UpdateMenu(view);
    EXPECT_TRUE(Frame().m_wndStatusBar.isHidden());
    EXPECT_FALSE(status->isChecked());

    // Only the toolbar is brought back, while the status bar is still hidden, so the two must
    // switch independently.
    toolbar->trigger();
    Frame().UpdateMenu(view);
    EXPECT_FALSE(Frame().m_wndToolBar.isHidden());
    EXPECT_TRUE(toolbar->isChecked());
}

} // namespace
