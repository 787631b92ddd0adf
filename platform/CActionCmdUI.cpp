#include "platform/CActionCmdUI.h"

#include <QAction>

CActionCmdUI::CActionCmdUI(QAction* action, UINT nID, UINT nIndex) : m_action(action) {
    m_nID = nID;
    m_nIndex = nIndex;
}

void CActionCmdUI::DoEnable(bool on) {
    if (m_action->isEnabled() != on) m_action->setEnabled(on);
}

void CActionCmdUI::DoSetCheck(int check) {
    // Only a checked item is checkable: the style draws an empty box beside a checkable item
    // that is not checked, where a menu shows nothing.
    const bool on = check != 0;
    if (m_action->isCheckable() != on) m_action->setCheckable(on);
    if (m_action->isChecked() != on) m_action->setChecked(on);
}

void CActionCmdUI::DoSetText(const std::string& text) {
    const QString qtext = QString::fromStdString(text);
    if (m_action->text() != qtext) m_action->setText(qtext);
}
