// The frame's status bar: panes laid out from the left with fixed widths; the pane of
// ID_SEPARATOR is the message pane.
#pragma once

#include "platform/CCmdUI.h"
#include "platform/CControlBar.h"

#include <QStatusBar>

#include <string>
#include <vector>

inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_DISABLED = 0x04000000; // the text is not shown

class CPaneStrip;
class CStatusPane;

class CStatusBar : public QStatusBar, public CControlBar {
    Q_OBJECT
public:
    CStatusBar();
    ~CStatusBar() override;

    struct Indicator {
        UINT nID = 0;
        std::string text; // the initial text, whose extent is the pane's width
    };
    // Installs the panes, sunken by default, each as wide as its initial text; the pane of
    // ID_SEPARATOR (0) gets a quarter of the screen width instead. A narrow window cuts off the
    // panes on the right.
    bool SetIndicators(const std::vector<Indicator>& indicators);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT nID) const; // -1 when no pane has the ID
    UINT GetItemID(int index) const;
    void SetPaneStyle(int index, UINT nStyle);
    UINT GetPaneStyle(int index) const;
    // Stores the text; with `bUpdate` the pane is repainted soon, otherwise at its next paint.
    BOOL SetPaneText(int index, const std::string& text, BOOL bUpdate = TRUE);
    std::string GetPaneText(int index) const;
    // The pane's ID, style and width inside its border; setting them lays the panes out again.
    void GetPaneInfo(int index, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int index, UINT nID, UINT nStyle, int cxWidth);
    // The width of `text` in the bar's font.
    int GetTextExtent(const std::string& text) const;
    QWidget* GetPaneWidget(int index) const;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) override;
    void GetWindowRect(CRect* rect) const override;
    void GetClientRect(CRect* rect) const override;
    BOOL IsWindowVisible() const override;

private:
    CPaneStrip* m_strip = nullptr;     // owned by the bar's widget tree
    std::vector<CStatusPane*> m_panes; // owned by the strip
};

// The command-UI object of a status-bar pane.
class CPaneCmdUI : public CCmdUI {
public:
    CPaneCmdUI(CStatusBar& bar, int index);

protected:
    void DoEnable(bool on) override;
    void DoSetCheck(int) override {}
    void DoSetText(const std::string& text) override;

private:
    CStatusBar& m_bar;
};
