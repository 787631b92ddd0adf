// The main window: caption, menu, toolbar, status bar and the viewer pane, plus the values the
// whole program shares through its state base.
#pragma once

#include "formats/PixelLayout.h"
#include "platform/CDropFiles.h"
#include "platform/CFrameWnd.h"
#include "platform/CStatusBar.h"
#include "platform/CToolBar.h"
#include "window/CommandTable.h"
#include "window/MainFrameState.h"

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <set>
#include <string>
#include <vector>

class COstrandView;
class CPositionSlider;
class QMenu;

class CMainFrame : public QMainWindow, public CMainFrameState, public CFrameWnd {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window with its view attached to `doc`: PreCreateWindow, then OnCreate. False
    // when OnCreate fails; the frame is then unusable.
    bool Create(CDocument* doc);
    BOOL PreCreateWindow(CREATESTRUCT& cs);
    int OnCreate(CDocument* doc);

    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnUpdateFrameIndicator(CCmdUI* pCmdUI);
    // The length and format pane: the sequence's whole frames, the size, layout and rate.
    void OnUpdateLengthIndicator(CCmdUI* pCmdUI);
    // The position slider: enabled as the navigation commands are, at the frame on display.
    void OnUpdatePositionSlider(CCmdUI* pCmdUI);
    // View Toolbar and View Status Bar: show or hide the bar nID, with its check mark.
    void OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    // The framework's own drop: activate the window, then open each file in turn.
    void DefaultDropFiles(const CDropFiles& drop);
    // Files dropped onto the right-hand picture of a dual pair open as the dual sequence; any
    // other drop takes the framework's way.
    void OnDropFiles(const CDropFiles& drop);

    // Runs command nID as its menu item, button or key does. Errors escaping it are reported;
    // the toolbar and the status bar are updated afterwards.
    void OnCommand(UINT nID);
    // Runs the update handlers of the toolbar and the status bar now.
    void UpdateControlBars();
    // Runs the update handlers of the items of `menu`, as before it opens.
    void UpdateMenu(QMenu* menu);
    void SetMessageText(const std::string& text);
    std::string GetMessageText() const;

    QAction* GetCommandAction(UINT nID) const; // the menu item and button of command nID
    COstrandView* GetOstrandView() const { return m_pView; }
    CPositionSlider* GetPositionSlider() const { return m_pPositionSlider; }
    // Idle updates of the bars; 0 stops them, as tests need.
    void SetIdleUpdateInterval(int milliseconds);

    // CFrameWnd
    CControlBar* GetControlBar(UINT nID) override;
    CView* GetActiveView() const override;
    void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                    BOOL bRepaint = TRUE) override;
    FrameMeasures GetFrameMeasures() const override;
    void ShowWindow(int nCmdShow) override;
    void UpdateWindow() override;
    void ActivateFrame() override;
    void Close() override;
    void InitialUpdateFrame(CDocument* doc, BOOL bMakeVisible) override;
    bool OnUpdateCommandUI(CCmdUI* pCmdUI) override;
    bool HasCommandHandler(UINT nID) const override;
    void GetWindowRect(CRect* rect) const override;
    void GetClientRect(CRect* rect) const override;
    BOOL IsWindowVisible() const override;

    // When set, the next OnCreate fails as if a bar could not be created.
    static void FailNextCreationForTesting();

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildAccelerators();
    void RebuildRecentFileItems();
    void OnAccelerator(UINT nID);
    void OnMenuHidden();
    void ShowPromptOf(UINT nID);
    // The window never gets narrower than its menu bar and toolbar need to show every menu and
    // button.
    void KeepBarsInSight();
    void ShowIdleMessage();
    CommandTargets Targets() const;
    void FitFramePane(size_t shownLength);
    // Pane `index` as wide as `widthTemplate` in the bar's font.
    void SizePaneFor(int index, const std::string& widthTemplate);
    void ShowNewNotice();
    void EndNotice();
    void FollowPlayback();
    void OnPositionSliderMoved(int frame);

    COstrandView* m_pView = nullptr;
    std::map<UINT, QAction*> m_actions;
    std::map<QAction*, UINT> m_actionIds;
    std::map<QObject*, UINT> m_buttonIds; // toolbar button widgets
    std::set<QObject*> m_menus;           // the menus and submenus of the menu bar
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    QTimer m_idleTimer;

    CPositionSlider* m_pPositionSlider = nullptr; // owned by the toolbar
    size_t m_nFramePaneLength = 0;                // characters the frame pane is sized for
    int32_t m_nLastFrameShown = 0;                // to notice playback going round
    // The message pane's text while no prompt shows: "Ready", or the last notice until the next
    // command.
    std::string m_strIdleMessage;
    uint32_t m_nNoticesShown = 0;
    // What the length pane shows now, so that it is formatted again only when it changes.
    struct LengthPaneInputs {
        int64_t frames = -2;
        int32_t width = 0, height = 0;
        PixelLayout layout;
        double rate = -1.0;
        bool operator==(const LengthPaneInputs&) const = default;
    } m_lengthPaneInputs;
};
