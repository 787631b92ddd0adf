// The command-UI object of a menu item or toolbar button: one action serves both.
#pragma once

#include "platform/CCmdUI.h"

class QAction;

class CActionCmdUI : public CCmdUI {
public:
    explicit CActionCmdUI(QAction* action, UINT nID, UINT nIndex = 0);

protected:
    void DoEnable(bool on) override;
    // A check mark can show from the first SetCheck on; a toolbar button then shows pressed.
    void DoSetCheck(int check) override;
    void DoSetText(const std::string& text) override;

private:
    QAction* m_action;
};
