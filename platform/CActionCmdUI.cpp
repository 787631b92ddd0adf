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
    if (!m_action->isCheckable()) m_action->setCheckable(true);
    if (m_action->isChecked() != (check != 0)) m_action->setChecked(check != 0);
}

void CActionCmdUI::DoSetText(const std::string& text) {
    const QString qtext = QString::fromStdString(text);
    if (m_action->text() != qtext) m_action->setText(qtext);
}
