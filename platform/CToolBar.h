// The frame's toolbar: one button per command action, in slot order, with separators.
#pragma once

#include "platform/CControlBar.h"

#include <QToolBar>

#include <vector>

class CToolBar : public QToolBar, public CControlBar {
    Q_OBJECT
public:
    CToolBar();

    struct Button {
        QAction* action = nullptr; // null for a separator
        UINT nID = 0;
    };
    // Replaces the buttons; images are the actions' icons, `imageSize` pixels each.
    void SetButtons(const std::vector<Button>& buttons, QSize imageSize);
    const std::vector<Button>& GetButtons() const { return m_buttons; }
    // Adds `control` after the buttons, as tall as a button at most so that the bar keeps its
    // height; its update handler is that of command nID, run with the buttons'.
    void AddControl(QWidget* control, UINT nID);
    // The widget showing the button of command nID, or null.
    QWidget* GetButtonWidget(UINT nID) const;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) override;
    void GetWindowRect(CRect* rect) const override;
    void GetClientRect(CRect* rect) const override;
    BOOL IsWindowVisible() const override;

private:
    std::vector<Button> m_buttons;
    QSize m_buttonSize;
};
