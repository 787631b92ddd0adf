/*
 * Applies one command's state to one item: DoUpdate clears the changed flag, runs the target's
 * handler, and enables by default only if the handler never called Enable.
 */
#include "platform/CCmdUI.h"

#include "platform/CFrameWnd.h"

void CCmdUI::Enable(BOOL bOn) {
    m_bEnableChanged = TRUE;
    DoEnable(bOn != FALSE);
}

void CCmdUI::SetCheck(int nCheck) {
    DoSetCheck(nCheck);
}

void CCmdUI::SetText(const std::string& text) {
    DoSetText(text);
}

bool CCmdUI::DoUpdate(CFrameWnd* target, BOOL bDisableIfNoHndler) {
    if (!target) return false;
    m_bEnableChanged = FALSE;
    const bool handled = target->OnUpdateCommandUI(this);
    if (bDisableIfNoHndler && !m_bEnableChanged) Enable(target->HasCommandHandler(m_nID));
    return handled;
}
