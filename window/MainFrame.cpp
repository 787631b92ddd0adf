#include "window/MainFrame.h"

#include "app/OstrandApp.h"
#include "document/OstrandDoc.h"
#include "files/SequenceLength.h"
#include "files/UrlPath.h"
#include "platform/AfxIds.h"
#include "platform/CActionCmdUI.h"
#include "platform/CNumbers.h"
#include "platform/CRecentFileList.h"
#include "platform/CommandGuard.h"
#include "platform/EventPump.h"
#include "platform/QtWindowRects.h"
#include "resources/Resource.h"
#include "resources/Strings.h"
#include "resources/ToolbarImages.h"
#include "window/FrameRateRange.h"
#include "window/OstrandView.h"
#include "window/PixelReadout.h"
#include "window/PositionSlider.h"
#include "window/PsnrPane.h"
#include "window/StatusPanes.h"
#include "window/WindowFit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QUrl>

#include <atomic>

namespace {

std::atomic<bool> g_failNextCreation{false};

constexpr int kIdleUpdateMilliseconds = 100;
constexpr int kInitialWidth = 370;
constexpr int kInitialHeight = 392;

QString ToQString(const char* text) {
    return QString::fromUtf8(text);
}

// An item shows its key beside its text, as menus do: the text itself stays as the table has
// it, and the key follows a tab, which the menu draws in a column of its own. A text that names
// its key itself ("&Open...\tCtrl+O") is shown as it is.
QString MenuItemText(const CommandRow& row) {
    QString text = ToQString(row.text);
    if (row.kind == RowKind::Command && row.key.kind != KeyKind::None &&
        !text.contains(QLatin1Char('\t')))
        text += QLatin1Char('\t') + ToQString(row.key.text);
    return text;
}

// A hidden bar keeps the height it would have when shown.
int BarHeight(const QWidget& bar) {
    return bar.isHidden() ? bar.sizeHint().height() : bar.height();
}

std::vector<std::string> LocalFiles(const QMimeData* mime) {
    std::vector<std::string> files;
    if (!mime || !mime->hasUrls()) return files;
    // The list as it came: Qt's URLs hold text, and a name that is not valid UTF-8 would be lost.
    const QByteArray uriList = mime->data(QStringLiteral("text/uri-list"));
    if (!uriList.isEmpty()) return LocalFilesOfUriList(uriList.toStdString());
    for (const QUrl& url : mime->urls())
        // The name's own bytes, also where they are not valid UTF-8 and no text could hold them.
        if (url.isLocalFile())
            files.push_back(DecodeUrlPath(url.path(QUrl::FullyEncoded).toStdString()));
    return files;
}

} // namespace

void CMainFrame::FailNextCreationForTesting() {
    g_failNextCreation.store(true);
}

CMainFrame::CMainFrame() : m_strIdleMessage(kIdleMessage) {
    m_wndToolBar.setObjectName(QStringLiteral("toolbar"));
    m_wndStatusBar.setObjectName(QStringLiteral("statusbar"));
    connect(&m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateControlBars);
}

CMainFrame::~CMainFrame() {
    // The bars go before the window itself: nothing of theirs may call back into the frame.
    m_idleTimer.stop();
    for (const auto& [widget, nID] : m_buttonIds)
        widget->removeEventFilter(this);
    m_buttonIds.clear();
    for (QObject* menu : m_menus)
        menu->removeEventFilter(this);
    m_menus.clear();
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

bool CMainFrame::Create(CDocument* doc) {
    CREATESTRUCT cs;
    if (!PreCreateWindow(cs)) return false;
    // The platform window exists from here on, so its decorations count where the platform
    // knows them before the window is shown (a window manager may add its own only later).
    winId();
    if (cs.cx > 0 && cs.cy > 0) MoveWindow(x(), y(), cs.cx, cs.cy, FALSE);
    if (!cs.usePlatformPosition) move(cs.x, cs.y);
    return OnCreate(doc) == 0;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.cx = kInitialWidth;
    cs.cy = kInitialHeight;
    return TRUE;
}

int CMainFrame::OnCreate(CDocument* doc) {
    // The frame's own part: the view as its client, the menu and the accelerators.
    m_pView = new COstrandView(this);
    setCentralWidget(m_pView);
    if (doc) doc->AddView(m_pView);
    BuildMenus();
    BuildAccelerators();

    if (g_failNextCreation.exchange(false)) return -1;
    addToolBar(Qt::TopToolBarArea, &m_wndToolBar);
    BuildToolBar();

    if (!m_wndStatusBar.SetIndicators({{ID_INDICATOR_FRAMELABEL, kIndicatorFrameLabel},
                                       {ID_INDICATOR_FRAME, kIndicatorFrame},
                                       {ID_INDICATOR_FPSLABEL, kIndicatorFpsLabel},
                                       {ID_INDICATOR_FPS, kIndicatorFps},
                                       {ID_SEPARATOR, ""},
                                       {ID_INDICATOR_LENGTH, ""},
                                       {ID_INDICATOR_PIXEL, kPixelReadoutTemplate},
                                       {ID_INDICATOR_PSNR, kPsnrPaneTemplate}}))
        return -1;
    setStatusBar(&m_wndStatusBar);
    m_wndStatusBar.SetPaneStyle(0, SBPS_NOBORDERS);
    m_wndStatusBar.SetPaneStyle(2, SBPS_NOBORDERS);
    m_wndStatusBar.SetPaneStyle(4, SBPS_NOBORDERS);
    // The pixel pane is laid out for its widest text and empty until the pointer is over a picture.
    m_wndStatusBar.SetPaneText(m_wndStatusBar.CommandToIndex(ID_INDICATOR_PIXEL), "", FALSE);
    // Likewise the PSNR pane, empty until two pictures are shown.
    m_wndStatusBar.SetPaneText(m_wndStatusBar.CommandToIndex(ID_INDICATOR_PSNR), "", FALSE);
    SetMessageText(kIdleMessage);

    const COstrandApp* app = GetOstrandApp();
    const std::string rateText =
        app ? app->GetProfileString(app->m_strRegKey, "framerate", "30.0") : std::string("30.0");
    m_dFrameRate = StoredFrameRate(rateText);
    SetDeltaScale(app ? app->GetProfileInt(app->m_strRegKey, "deltascale", 1) : 1);

    setAcceptDrops(true);
    SetIdleUpdateInterval(kIdleUpdateMilliseconds);
    KeepBarsInSight();
    return 0;
}

void CMainFrame::KeepBarsInSight() {
    // Each bar's own size hint is the width that shows all of it in one row, whatever items or
    // buttons it holds; below that Qt folds the rest behind an extension button.
    const int menuWidth = menuWidget() ? menuWidget()->sizeHint().width() : 0;
    setMinimumWidth(MinimumClientWidth(menuWidth, m_wndToolBar.sizeHint().width()));
}

void CMainFrame::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false); // the menu is part of the window, as its measures assume
    std::vector<std::pair<std::string, QMenu*>> menus;
    auto menuNamed = [&](QMenu* parent, const std::string& key, const char* text) {
        for (const auto& [name, menu] : menus)
            if (name == key) return menu;
        QMenu* menu = parent ? parent->addMenu(ToQString(text)) : bar->addMenu(ToQString(text));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
        connect(menu, &QMenu::aboutToHide, this, &CMainFrame::OnMenuHidden);
        connect(menu, &QMenu::hovered, this, [this](QAction* action) {
            const auto it = m_actionIds.find(action);
            if (it != m_actionIds.end()) ShowPromptOf(it->second);
        });
        // A menu never highlights a disabled item, so it reports no hover over one: the frame
        // follows the pointer itself there (eventFilter).
        menu->installEventFilter(this);
        m_menus.insert(menu);
        menus.emplace_back(key, menu);
        return menu;
    };

    for (const CommandRow& row : GetCommandTable()) {
        QMenu* menu = menuNamed(nullptr, row.menu, row.menu);
        if (row.submenu)
            menu = menuNamed(menu, std::string(row.menu) + "/" + row.submenu, row.submenu);
        if (row.kind == RowKind::Separator) {
            menu->addSeparator();
            continue;
        }
        auto* action = new QAction(MenuItemText(row), this);
        action->setIconVisibleInMenu(false);
        if (row.tooltip) action->setToolTip(ToQString(row.tooltip));
        menu->addAction(action);
        m_actionIds[action] = row.nID;
        if (row.kind == RowKind::RecentFiles) {
            m_pFileMenu = menu;
            m_pRecentPlaceholder = action;
            action->setEnabled(false);
            continue;
        }
        m_actions[row.nID] = action;
        const UINT nID = row.nID;
        connect(action, &QAction::triggered, this, [this, nID] { OnCommand(nID); });
    }
    // Items start as the framework leaves them before their first update: no handler, disabled.
    for (const auto& [nID, action] : m_actions)
        action->setEnabled(HasCommandHandler(nID));
}

void CMainFrame::BuildAccelerators() {
    for (const CommandRow& row : GetCommandTable()) {
        if (row.kind != RowKind::Command || row.key.kind == KeyKind::None) continue;
        const UINT nID = row.nID;
        for (const char* key : {row.key.text, row.key.alternative}) {
            if (!key) continue;
            auto* shortcut = new QShortcut(QKeySequence(ToQString(key)), this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, nID] { OnAccelerator(nID); });
        }
    }
}

void CMainFrame::BuildToolBar() {
    std::vector<CToolBar::Button> buttons;
    for (int slot = 1; slot <= GetToolbarSlotCount(); ++slot) {
        CToolBar::Button button;
        for (const CommandRow& row : GetCommandTable()) {
            if (row.kind != RowKind::Command || row.toolbarSlot != slot) continue;
            button.action = m_actions.at(row.nID);
            button.nID = row.nID;
            button.action->setIcon(QIcon(QPixmap::fromImage(ToolbarImage(row.nID))));
        }
        buttons.push_back(button);
    }
    m_wndToolBar.SetButtons(buttons, QSize(kToolbarImageWidth, kToolbarImageHeight));
    // The position slider takes the rest of the buttons' row, which the window fit leaves as it
    // is: the toolbar keeps its height.
    m_pPositionSlider = new CPositionSlider();
    m_pPositionSlider->onMoved = [this](int frame) { OnPositionSliderMoved(frame); };
    m_wndToolBar.AddControl(m_pPositionSlider, ID_SEQ_POSITION);
    m_wndToolBar.GetButtons().back().action->setEnabled(false); // until a sequence is loaded
    for (const CToolBar::Button& button : buttons) {
        if (!button.action) continue;
        if (QWidget* widget = m_wndToolBar.GetButtonWidget(button.nID)) {
            widget->setFocusPolicy(Qt::NoFocus);
            widget->installEventFilter(this);
            m_buttonIds[widget] = button.nID;
        }
    }
}

void CMainFrame::RebuildRecentFileItems() {
    if (!m_pFileMenu || !m_pRecentPlaceholder) return;
    for (QAction* action : m_recentActions) {
        m_actionIds.erase(action);
        delete action;
    }
    m_recentActions.clear();
    const COstrandApp* app = GetOstrandApp();
    const CRecentFileList* list = app ? app->GetRecentFileList() : nullptr;
    const int count = list ? list->GetCount() : 0;
    // The place holder shows, disabled, only while the list is empty.
    m_pRecentPlaceholder->setVisible(count == 0);
    const std::string currentDir = QFile::encodeName(QDir::currentPath()).toStdString();
    for (int i = 0; i < count; ++i) {
        const UINT nID = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        auto* action = new QAction(QString::fromStdString(list->GetMenuText(i, currentDir)), this);
        m_pFileMenu->insertAction(m_pRecentPlaceholder, action);
        connect(action, &QAction::triggered, this, [this, nID] { OnCommand(nID); });
        m_actionIds[action] = nID;
        m_recentActions.push_back(action);
    }
}

void CMainFrame::UpdateMenu(QMenu* menu) {
    if (menu == m_pFileMenu) RebuildRecentFileItems();
    UINT index = 0;
    for (QAction* action : menu->actions()) {
        const auto it = m_actionIds.find(action);
        const bool recentFile = it != m_actionIds.end() && it->second >= ID_FILE_MRU_FILE1 &&
                                it->second <= ID_FILE_MRU_LAST;
        if (it != m_actionIds.end() && !recentFile) {
            CActionCmdUI state(action, it->second, index);
            state.DoUpdate(this, TRUE);
        }
        ++index;
    }
}

void CMainFrame::OnMenuHidden() {
    // Moving between menus hides one and shows the next: only the last close shows "Ready".
    QTimer::singleShot(0, this, [this] {
        if (!QApplication::activePopupWidget()) ShowIdleMessage();
    });
}

void CMainFrame::ShowIdleMessage() {
    SetMessageText(m_strIdleMessage);
}

void CMainFrame::ShowPromptOf(UINT nID) {
    const CommandRow* row = FindCommand(nID);
    SetMessageText(row && row->prompt ? row->prompt : "");
}

void CMainFrame::OnAccelerator(UINT nID) {
    // A key runs its command only when the command's item would be enabled now.
    if (QAction* action = GetCommandAction(nID)) {
        CActionCmdUI state(action, nID);
        state.DoUpdate(this, TRUE);
        if (!action->isEnabled()) return;
    }
    OnCommand(nID);
}

void CMainFrame::OnCommand(UINT nID) {
    const CommandRow* row = FindCommand(nID);
    if (!row || !row->handler) return;
    const CommandTargets targets = Targets();
    EndNotice();
    RunCommandReportingErrors([&] { row->handler(targets, nID); });
    UpdateControlBars();
}

void CMainFrame::UpdateControlBars() {
    m_wndToolBar.OnUpdateCmdUI(this, TRUE);
    m_wndStatusBar.OnUpdateCmdUI(this, TRUE);
}

void CMainFrame::SetMessageText(const std::string& text) {
    m_wndStatusBar.SetPaneText(m_wndStatusBar.CommandToIndex(ID_SEPARATOR), text, TRUE);
}

std::string CMainFrame::GetMessageText() const {
    return m_wndStatusBar.GetPaneText(m_wndStatusBar.CommandToIndex(ID_SEPARATOR));
}

QAction* CMainFrame::GetCommandAction(UINT nID) const {
    const auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::SetIdleUpdateInterval(int milliseconds) {
    if (milliseconds <= 0) {
        m_idleTimer.stop();
        return;
    }
    m_idleTimer.start(milliseconds);
}

CommandTargets CMainFrame::Targets() const {
    CommandTargets targets;
    targets.frame = const_cast<CMainFrame*>(this);
    targets.view = m_pView;
    targets.doc = m_pView ? m_pView->GetDocument() : nullptr;
    targets.app = GetOstrandApp();
    return targets;
}

void CMainFrame::OnUpdateFrameTitle(BOOL) {
    // The caption shows the text character for character: Qt would read "[*]" as a marker.
    QString title = QString::fromStdString(m_strCaption);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title);
}

void CMainFrame::OnUpdateFrameIndicator(CCmdUI* pCmdUI) {
    const std::string shown = FormatInt("%04d", m_nFrameNumber);
    FitFramePane(shown.size());
    pCmdUI->SetText(shown);
    m_wndStatusBar.SetPaneText(m_wndStatusBar.CommandToIndex(ID_INDICATOR_FPS),
                               FormatDouble("%06.2f", m_dMeasuredFps), FALSE);
    FollowPlayback();
    ShowNewNotice();
}

// The pane is as wide as "9999" while the number has four digits or fewer, and grows to hold a
// longer one. Measured only when the number of characters changes.
void CMainFrame::FitFramePane(size_t shownLength) {
    if (shownLength == m_nFramePaneLength) return;
    m_nFramePaneLength = shownLength;
    SizePaneFor(m_wndStatusBar.CommandToIndex(ID_INDICATOR_FRAME), FramePaneTemplate(shownLength));
}

void CMainFrame::SizePaneFor(int index, const std::string& widthTemplate) {
    UINT nID = 0, nStyle = 0;
    int width = 0;
    m_wndStatusBar.GetPaneInfo(index, nID, nStyle, width);
    m_wndStatusBar.SetPaneInfo(index, nID, nStyle, m_wndStatusBar.GetTextExtent(widthTemplate));
}

// The slider follows playback frame by frame; going round to frame 1 is the end of the sequence
// reached.
void CMainFrame::FollowPlayback() {
    const int32_t frame = m_nFrameNumber;
    COstrandDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    const bool playing = doc && doc->m_seq.m_bPlaying;
    if (playing && frame < m_nLastFrameShown) doc->NoteEndReached();
    m_nLastFrameShown = frame;
    if (!m_pPositionSlider || m_nSequenceFrames < 0) return;
    const int frames = static_cast<int>(m_nSequenceFrames);
    if (playing)
        m_pPositionSlider->FollowPosition(frame, frames);
    else
        m_pPositionSlider->ShowPosition(frame, frames);
}

// A notice lasts until the next command.
void CMainFrame::EndNotice() {
    if (m_strIdleMessage == kIdleMessage) return;
    const bool shown = GetMessageText() == m_strIdleMessage;
    m_strIdleMessage = kIdleMessage;
    if (shown) ShowIdleMessage();
}

void CMainFrame::ShowNewNotice() {
    if (m_nNoticesShown == m_nNoticeCount) return;
    m_nNoticesShown = m_nNoticeCount;
    m_strIdleMessage = m_strNotice.empty() ? std::string(kIdleMessage) : m_strNotice;
    ShowIdleMessage();
}

void CMainFrame::OnUpdateLengthIndicator(CCmdUI* pCmdUI) {
    const COstrandDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (!doc) return;
    const CVidSeq& seq = doc->m_seq;
    const LengthPaneInputs inputs{m_nSequenceFrames, seq.m_nWidth, seq.m_nHeight,
                                  seq.GeometryLayout(), m_dFrameRate};
    if (inputs == m_lengthPaneInputs) return;
    m_lengthPaneInputs = inputs;
    const std::string text = LengthPaneText(inputs.frames, FrameFormatText(seq), inputs.rate);
    SizePaneFor(static_cast<int>(pCmdUI->m_nIndex), text);
    pCmdUI->SetText(text);
}

void CMainFrame::OnUpdatePositionSlider(CCmdUI* pCmdUI) {
    const COstrandDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    const bool navigable = doc && doc->m_seq.m_bReady && !doc->m_seq.m_bPlaying;
    pCmdUI->Enable(navigable && m_nSequenceFrames >= 1 ? TRUE : FALSE);
    if (m_pPositionSlider)
        m_pPositionSlider->ShowPosition(m_nFrameNumber,
                                        static_cast<int>(std::max<int64_t>(m_nSequenceFrames, 1)));
}

// A drag or a click moves as Go to does; the picture, the status bar and the slider follow.
void CMainFrame::OnPositionSliderMoved(int frame) {
    COstrandDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (!doc) return;
    EndNotice();
    RunCommandReportingErrors([&] { doc->GoToFrame(frame); });
    UpdateControlBars();
}

void CMainFrame::OnBarCheck(UINT nID) {
    QWidget* bar = nullptr;
    if (nID == ID_VIEW_TOOLBAR) bar = &m_wndToolBar;
    if (nID == ID_VIEW_STATUS_BAR) bar = &m_wndStatusBar;
    if (bar) bar->setVisible(bar->isHidden());
}

void CMainFrame::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    const QWidget* bar = nullptr;
    if (pCmdUI->m_nID == ID_VIEW_TOOLBAR) bar = &m_wndToolBar;
    if (pCmdUI->m_nID == ID_VIEW_STATUS_BAR) bar = &m_wndStatusBar;
    if (!bar) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->SetCheck(bar->isHidden() ? 0 : 1);
}

void CMainFrame::DefaultDropFiles(const CDropFiles& drop) {
    ActivateFrame();
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (const std::string& file : drop.files)
        RunCommandReportingErrors([&] { app->OpenDocumentFile(file); });
    UpdateControlBars();
}

CControlBar* CMainFrame::GetControlBar(UINT nID) {
    if (nID == AFX_IDW_TOOLBAR) return &m_wndToolBar;
    if (nID == AFX_IDW_STATUS_BAR) return &m_wndStatusBar;
    return nullptr;
}

CView* CMainFrame::GetActiveView() const {
    return m_pView;
}

void CMainFrame::MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height, BOOL) {
    const QRect outer = frameGeometry();
    const int decorationWidth = outer.width() - this->width();
    const int decorationHeight = outer.height() - this->height();
    if (QPoint(x, y) != outer.topLeft()) move(x, y);
    // A window never grows past the screen it is on, whatever it is asked: a picture larger than
    // the screen gets scroll bars instead of a window whose status bar lies off screen.
    if (const QScreen* s = screen()) {
        const QSize room = s->availableGeometry().size();
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    resize(std::max(1, width - decorationWidth), std::max(1, height - decorationHeight));
}

FrameMeasures CMainFrame::GetFrameMeasures() const {
    // A window not shown yet has not laid out its bars and view: lay them out now.
    auto* self = const_cast<CMainFrame*>(this);
    self->ensurePolished();
    if (QLayout* l = self->layout()) {
        l->invalidate();
        l->activate();
    }
    FrameMeasures m;
    m.frame = WindowRectOf(*this);
    const QRect inner = geometry();
    m.frameClient = CRect{inner.left(), inner.top(), inner.left() + inner.width(),
                          inner.top() + inner.height()};
    const QWidget* menu = menuWidget();
    m.menuBarHeight = menu && !menu->isHidden() ? menu->height() : 0;
    m.toolBarHeight = BarHeight(m_wndToolBar);
    m.statusBarHeight = BarHeight(m_wndStatusBar);
    if (m_pView) {
        m_pView->GetWindowRect(&m.viewWindow);
        m_pView->GetClientRect(&m.viewClient);
    }
    m.vScrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m.hScrollHeight = m.vScrollWidth;
    m.minimumClientWidth = minimumWidth();
    return m;
}

void CMainFrame::ShowWindow(int nCmdShow) {
    if (nCmdShow == SW_HIDE)
        hide();
    else
        show();
}

void CMainFrame::UpdateWindow() {
    if (isVisible()) repaint();
}

void CMainFrame::ActivateFrame() {
    show();
    raise();
    activateWindow();
}

void CMainFrame::Close() {
    close();
}

void CMainFrame::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    if (m_pView) m_pView->OnInitialUpdate();
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) ActivateFrame();
    UpdateControlBars();
}

bool CMainFrame::OnUpdateCommandUI(CCmdUI* pCmdUI) {
    if (pCmdUI->m_nID == ID_INDICATOR_FRAME) {
        OnUpdateFrameIndicator(pCmdUI);
        return true;
    }
    if (pCmdUI->m_nID == ID_INDICATOR_LENGTH) {
        OnUpdateLengthIndicator(pCmdUI);
        return true;
    }
    if (pCmdUI->m_nID == ID_SEQ_POSITION) {
        OnUpdatePositionSlider(pCmdUI);
        return true;
    }
    const CommandRow* row = FindCommand(pCmdUI->m_nID);
    if (!row || !row->update) return false;
    row->update(Targets(), pCmdUI);
    return true;
}

bool CMainFrame::HasCommandHandler(UINT nID) const {
    const CommandRow* row = FindCommand(nID);
    return row && row->handler;
}

void CMainFrame::GetWindowRect(CRect* rect) const {
    *rect = WindowRectOf(*this);
}

void CMainFrame::GetClientRect(CRect* rect) const {
    // The client area lies below the menu bar, as on a window whose menu is not a child.
    const QWidget* menu = menuWidget();
    const int menuHeight = menu && !menu->isHidden() ? menu->height() : 0;
    *rect = CRect{0, 0, width(), height() - menuHeight};
}

BOOL CMainFrame::IsWindowVisible() const {
    return isVisible() ? TRUE : FALSE;
}

bool CMainFrame::event(QEvent* event) {
    // Prompts are shown by the frame itself, in the message pane.
    if (event->type() == QEvent::StatusTip) return true;
    // Another font or style makes the bars' texts and buttons another width.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        QTimer::singleShot(0, this, &CMainFrame::KeepBarsInSight);
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && m_menus.count(watched)) {
        auto* menu = static_cast<QMenu*>(watched);
        const auto* move = static_cast<QMouseEvent*>(event);
        QAction* action = menu->actionAt(move->position().toPoint());
        const auto id = m_actionIds.find(action);
        if (action && !action->isEnabled() && id != m_actionIds.end()) ShowPromptOf(id->second);
        return QMainWindow::eventFilter(watched, event);
    }
    const auto it = m_buttonIds.find(watched);
    if (it == m_buttonIds.end()) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        ShowPromptOf(it->second);
        break;
    case QEvent::Leave:
        ShowIdleMessage();
        break;
    case QEvent::ToolTip: {
        const CommandRow* row = FindCommand(it->second);
        if (!row || !row->tooltip) return true; // a button without a tooltip shows none
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// A close (the window's button, Quit, a signal) that arrives while an operation waits for playback
// to stop would close the document under that operation: it is carried out once the wait and the
// operation are over.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (InsideEventWait()) {
        event->ignore();
        QPointer<CMainFrame> frame(this);
        RunOutsideEventWaits([frame] {
            if (frame) frame->close();
        });
        return;
    }
    if (CWinApp* app = AfxGetApp()) app->CloseAllDocuments();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    CDropFiles drop;
    drop.files = LocalFiles(event->mimeData());
    if (drop.files.empty()) return;
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    const QWidget* menu = menuWidget();
    const int menuHeight = menu && !menu->isHidden() ? menu->height() : 0;
    drop.point = CPoint{at.x(), at.y() - menuHeight};
    drop.bInClient = rect().contains(at) && at.y() >= menuHeight;
    // Opening waits for playback to stop, which runs the event loop: never inside the window
    // system's drop handling, which is not made to be re-entered. The drop is acted on once that
    // handling has returned.
    QPointer<CMainFrame> frame(this);
    QMetaObject::invokeMethod(
        this,
        [frame, drop] {
            if (frame) frame->OnDropFiles(drop);
        },
        Qt::QueuedConnection);
}
