// The command-UI object of a menu item or toolbar button: one action serves both.
#pragma once

#include "platform/CCmdUI.h"

class QAction;

class CActionCmdUI : public CCmdUI {
public:
    explicit CActionCmdUI(QAction* action, UINT nID, UINT nIndex = 0);

protected:
    void DoEnable(bool on) override;
    // Checked: a check mark beside the item and its toolbar button pressed. Unchecked: nothing
    // beside the item, the button raised.
    void DoSetCheck(int check) override;
    void DoSetText(const std::string& text) override;

private:
    QAction* m_action;
};
